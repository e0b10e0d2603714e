#include "inputfiles.h"

#include "regularfile.h"
#include "tchrommodule.h"

#include <QFile>
#include <QFileInfo>

namespace InputFiles {

bool require(CliContext &context, const QString &path, QString *reason)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        return true;
    QString why = RegularFile::notRegularReason(path);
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
    return loadChrom(chrom, path, withSignal, [&](const QString &text, const QString &detail) {
        context.message(text, detail);
    });
}

Problem loadChrom(TChromModule &chrom, const QString &path, bool withSignal,
                  const std::function<void(const QString &, const QString &)> &report)
{
    const bool opened = chrom.LoadChromFile(path, withSignal, true, true);
    return InputFiles::report(ChromLoad::of(chrom, opened), report);
}

Problem report(CliContext &context, const ChromLoad &load)
{
    return report(
        load, [&](const QString &text, const QString &detail) { context.message(text, detail); });
}

Problem report(const ChromLoad &load,
               const std::function<void(const QString &, const QString &)> &report)
{
    Problem problem;
    for (const VelmarError &error : load.problems) {
        report(error.message(), error.detail());
        problem = {error.message(), error.detail()};
    }
    if (problem.isEmpty() && (!load.usable() || load.methodFailed))
        problem.text = QStringLiteral("the file cannot be used");
    return problem;
}

} // namespace InputFiles
