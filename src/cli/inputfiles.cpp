#include "inputfiles.h"

#include "tchrommodule.h"

#include <QFile>
#include <QFileInfo>

namespace InputFiles {

bool require(CliContext &context, const QString &path, QString *reason)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        return true;
    QString why = QStringLiteral("it is a directory");
    if (!info.isDir()) {
        QFile probe(path);
        probe.open(QIODevice::ReadOnly);
        why = probe.errorString();
    }
    if (reason)
        *reason = why;
    context.message(path + QStringLiteral(": ") + why);
    return false;
}

Problem loadChrom(CliContext &context, TChromModule &chrom, const QString &path, bool withSignal)
{
    context.err.flush();
    context.dialogs.resetProblems();
    const bool loaded = chrom.LoadChromFile(path, withSignal, true, true);
    Problem problem{context.dialogs.lastProblem(), context.dialogs.lastProblemDetail()};
    if (problem.isEmpty()
        && (!loaded || chrom.LastChromReadFailed() || chrom.LastMethodReadFailed()))
        problem.text = QStringLiteral("the file cannot be used"); // reported with messages off
    return problem;
}

} // namespace InputFiles
