#include "clicontext.h"

#include <QCoreApplication>
#include <QDir>

CliContext::CliContext()
    : dialogs(QString::fromLatin1(Prefix))
    , out(stdout)
    , err(stderr)
{
}

void CliContext::message(const QString &text)
{
    // What the core's boxes wrote went straight to stderr: flush first to
    // keep the order.
    err << Prefix << text << "\n";
    err.flush();
}

int CliContext::fail(const QString &text)
{
    message(text);
    return ExitBadInput;
}

QString defaultDatabasePath()
{
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("velmarbase2.db"));
}
