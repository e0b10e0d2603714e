// Peak memory of `velmarident report result --range all` for 100, 1,000 and
// 10,000 matching grades: the example catalogue with the diesel grade "ДТ-Л"
// copied until that many grades match the example diesel chromatogram. Each
// report runs as its own process; its peak resident memory is the kernel's
// count for the finished child.
// usage: bench_reportmemory [--tool VELMARIDENT] [COUNT...]
#include "reports/matchinggrades.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

void run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
}

struct Usage {
    long maxRssKb = 0;
    double seconds = 0;
    int status = -1;
};

// Runs the tool and waits for it, with the kernel's account of its memory.
Usage measure(const QString &tool, const QStringList &arguments)
{
    std::vector<QByteArray> args{tool.toLocal8Bit()};
    for (const QString &argument : arguments)
        args.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        qFatal("cannot start %s", argv[0]);
    Usage usage;
    rusage resources{};
    if (wait4(pid, &usage.status, 0, &resources) != pid)
        qFatal("lost %s", argv[0]);
    usage.seconds = timer.nsecsElapsed() / 1e9;
    usage.maxRssKb = resources.ru_maxrss;
    return usage;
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
        const Usage usage = measure(
            tool, {QStringLiteral("--db"), db, QStringLiteral("report"), QStringLiteral("result"),
                   QStringLiteral("--type"), MatchingGrades::DieselType, QStringLiteral("--range"),
                   QStringLiteral("all"), chromatogram, QStringLiteral("-o"), pdf});
        const bool ok = WIFEXITED(usage.status) && WEXITSTATUS(usage.status) == 0;
        std::printf("%16d %11.1f MB %8.1f s %11.1f MB%s\n", count, usage.maxRssKb / 1024.0,
                    usage.seconds, QFileInfo(pdf).size() / 1048576.0,
                    ok ? "" : "  (the tool failed)");
        std::fflush(stdout);
        QFile::remove(pdf);
        QFile::remove(db);
    }
    return 0;
}
