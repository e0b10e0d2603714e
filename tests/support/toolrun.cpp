/*
 * Runs a program to its end within a time limit and collects its exit code and both output
 * streams, decoded as UTF-8.
 */
#include "toolrun.h"

#include <QProcess>

ToolRun runTool(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    ToolRun result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // A crash gives -1 whatever exitCode() would report, so callers cannot mistake it for a normal
    // exit.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
