// Peak memory of `velmarident report result --range all` for 100, 1,000 and
// 10,000 matching grades: the example catalogue with the diesel grade "ДТ-Л"
// copied until that many grades match the example diesel chromatogram. Each
// report runs as its own process; its peak resident memory is the kernel's
// count for the finished child.
// usage: bench_reportmemory [--tool VELMARIDENT] [COUNT...]
#include "childusage.h"
#include "reports/matchinggrades.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {

void run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QString tool = QStringLiteral(VELMARIDENT_EXE);
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--tool")) {
        tool = arguments.at(1);
        arguments = arguments.mid(2);
    }
    std::vector<int> counts;
    for (const QString &argument : std::as_const(arguments))
        counts.push_back(argument.toInt());
    if (counts.empty())
        counts = {100, 1000, 10000};

    QTemporaryDir folder;
    const QString chromatogram = folder.filePath(QStringLiteral("diesel.chr"));
    run(QStringLiteral(MAKECHROM_EXE), {QStringLiteral(DIESEL_JSON), chromatogram});

    std::printf("tool: %s\n", qPrintable(QFileInfo(tool).absoluteFilePath()));
    // The tool prints each file's page count before its line.
    std::printf("%16s %14s %10s %14s\n", "matching grades", "peak memory", "time", "PDF size");
    for (const int count : counts) {
        const QString db = folder.filePath(QStringLiteral("grades%1.db").arg(count));
        run(tool, {QStringLiteral("init-db"), db, QStringLiteral("--example")});
        MatchingGrades::copyGrade(db, count);
        const QString pdf = folder.filePath(QStringLiteral("result%1.pdf").arg(count));
        const ChildUsage usage = runMeasured(
            tool, {QStringLiteral("--db"), db, QStringLiteral("report"), QStringLiteral("result"),
                   QStringLiteral("--type"), MatchingGrades::DieselType, QStringLiteral("--range"),
                   QStringLiteral("all"), chromatogram, QStringLiteral("-o"), pdf});
        const bool ok = usage.succeeded();
        std::printf("%16d %11.1f MB %8.1f s %11.1f MB%s\n", count, usage.maxRssKb / 1024.0,
                    usage.seconds, QFileInfo(pdf).size() / 1048576.0,
                    ok ? "" : "  (the tool failed)");
        std::fflush(stdout);
        QFile::remove(pdf);
        QFile::remove(db);
    }
    return 0;
}
