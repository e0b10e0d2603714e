#include "clicontext.h"

#include <QCoreApplication>
#include <QDir>

CliContext::CliContext()
    : out(stdout)
    , err(stderr)
{
}

QString defaultDatabasePath()
{
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("velmarbase2.db"));
}
