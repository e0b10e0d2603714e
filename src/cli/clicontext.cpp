#include "clicontext.h"

#include <QCoreApplication>
#include <QDir>

CliContext::CliContext()
    : dialogs(QString::fromLatin1(Prefix))
    , out(stdout)
    , err(stderr)
{
}

void CliContext::message(const QString &text, const QString &detail)
{
    StderrDialogs::writeLines(err, QString::fromLatin1(Prefix), text, detail);
}

int CliContext::fail(const QString &text, const QString &detail)
{
    message(text, detail);
    return ExitBadInput;
}

QString defaultDatabasePath()
{
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("velmarbase2.db"));
}
