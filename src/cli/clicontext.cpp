#include "clicontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

bool requireInputFile(CliContext &context, const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        return true;
    QString reason = QStringLiteral("Is a directory");
    if (!info.isDir()) {
        QFile probe(path);
        probe.open(QIODevice::ReadOnly);
        reason = probe.errorString();
    }
    context.err << "velmarident: " << path << ": " << reason << "\n";
    context.err.flush();
    return false;
}
