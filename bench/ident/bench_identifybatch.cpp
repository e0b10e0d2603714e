// Batch identification: velmarident identify on 1,000 chromatogram files of one
// channel with 100,000 samples and 100 identified components each (about
// 595 kB a file), against a type of 50 grades of 30 components, timed side by
// side with cat reading the same files, every output going to /dev/null as the
// tool's users pipe it. Each round runs cat, the text table and the JSON lines
// one after the other; each figure is the median of the rounds, as wall time and
// as the processor time of the process (user + system). The start-up, identify
// of a single file, is timed the same way. Passes when the text table takes no
// longer than cat and the JSON lines (with every file's SHA-256) no longer than
// three times cat.
//
// bench_identifybatch [--runs N] [--exe PROGRAM] [FOLDER]
//   --runs N       rounds (9 unless given)
//   --exe PROGRAM  another build of velmarident to time (an older one, to
//                  compare with)
//   FOLDER         the files and the catalogue (catalogue.db) are written there
//                  and kept, for profiling and for comparing outputs; otherwise
//                  they go into a temporary folder.
#include "benchmedian.h"
#include "chromwriter.h"
#include "scripteddialogs.h"
#include "sqlstatement.h"
#include "storeconnection.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char **environ;

using namespace ChromWriter;

namespace {

constexpr int Files = 1000;
constexpr int Samples = 100000;
constexpr int Identified = 100;
constexpr int MethodComponents = 100; // each identified, one calibration point each
constexpr int Grades = 50;
constexpr int DefaultRuns = 9;
constexpr int StartupRuns = 15;

QString componentName(int i)
{
    return QStringLiteral("Компонент %1").arg(i);
}

void fillCatalogue(TDBModule &module)
{
    const int theme = module.InsertTheme(QStringLiteral("Тип"), {});
    QRandomGenerator random(3);
    QSqlDatabase db = moduleConnection(module);
    db.transaction();
    for (int g = 0; g < Grades; ++g) {
        const int mix = module.InsertMix(QStringLiteral("Сорт %1").arg(g + 1), {}, theme);
        std::vector<int> keys;
        for (int c = 0; c < 30; ++c) {
            const int name = int(random.bounded(MethodComponents));
            const double lo = random.bounded(2) == 0 ? 0.0 : random.bounded(5.0);
            keys.push_back(module.InsertComponent(mix, lo, lo + 5 + random.bounded(20.0),
                                                  componentName(name), componentName(name), false,
                                                  false));
        }
        for (int r = 0; r < 2; ++r)
            SqlStatement::execute(
                moduleConnection(module),
                QStringLiteral("INSERT INTO Divides (CompIndex1,CompIndex2,Mix,"
                               "Enabled,MinConc,MaxConc) VALUES (:A,:B,:M,0,0,5)"),
                {{QStringLiteral("A"), keys[std::size_t(2 * r)]},
                 {QStringLiteral("B"), keys[std::size_t(2 * r + 1)]},
                 {QStringLiteral("M"), mix}});
    }
    db.commit();
}

QStringList writeFiles(const QString &folder)
{
    MethodImage method;
    for (int i = 0; i < MethodComponents; ++i)
        method.addComp(componentName(i), 1);
    ChromImage image;
    image.setMethod(method);
    image.signal = {std::vector<rec::Integer>(Samples)};
    for (int s = 0; s < Samples; ++s)
        image.signal[0][std::size_t(s)] = s % 5000;
    QRandomGenerator random(11);
    for (int i = 0; i < Identified; ++i)
        image.addIdent(i, 0, 0, 0, 0);
    image.syncCounts();
    QStringList paths;
    for (int f = 0; f < Files; ++f) {
        for (INFORM_IDENT &ident : image.idents)
            ident.dConc1 = random.bounded(20.0);
        const QString path =
            QDir(folder).filePath(QStringLiteral("probe%1.chr").arg(f, 4, 10, QLatin1Char('0')));
        if (!writeFile(path, image.write()))
            qFatal("cannot write %s", qPrintable(path));
        paths << path;
    }
    // The files' pages go to the disk now, not while the rounds are timed.
    ::sync();
    return paths;
}

// What one run of a program cost: wall time and its own processor time.
struct Cost {
    double wallMs = 0;
    double cpuMs = 0; // user + system of the process
};

double ms(const timeval &t)
{
    return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
}

// Runs a program with stdout and stderr on /dev/null, as a batch piped away
// runs; fails the benchmark when it does not end with 0.
Cost timed(const QString &program, const QStringList &args)
{
    std::vector<std::string> strings{QFile::encodeName(program).toStdString()};
    for (const QString &arg : args)
        strings.push_back(QFile::encodeName(arg).toStdString());
    std::vector<char *> argv;
    for (std::string &s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    timespec start{};
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        qFatal("cannot start %s", qPrintable(program));
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        qFatal("%s did not finish", qPrintable(program));
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("%s ended with %d", qPrintable(program), status);
    Cost cost;
    cost.wallMs =
        double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
    cost.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    return cost;
}

struct Series {
    std::vector<double> wall;
    std::vector<double> cpu;
    void add(const Cost &cost)
    {
        wall.push_back(cost.wallMs);
        cpu.push_back(cost.cpuMs);
    }
    double wallMs() const { return median(wall); }
    double cpuMs() const { return median(cpu); }
};

int option(QStringList &args, const QString &name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    if (at < 0 || at + 1 >= args.size())
        return fallback;
    const int value = args.at(at + 1).toInt();
    args.remove(at, 2);
    return value;
}

QString textOption(QStringList &args, const QString &name, const QString &fallback)
{
    const qsizetype at = args.indexOf(name);
    if (at < 0 || at + 1 >= args.size())
        return fallback;
    const QString value = args.at(at + 1);
    args.remove(at, 2);
    return value;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const int runs = std::max(option(args, QStringLiteral("--runs"), DefaultRuns), 1);
    const QString exe = textOption(args, QStringLiteral("--exe"), QStringLiteral(VELMARIDENT_EXE));
    // Anything else that looks like an option (--help, a misspelt --run) is
    // refused here: taken for the folder, it would get 600 MB of files.
    if (args.size() > 1 || (!args.isEmpty() && args.first().startsWith(QLatin1Char('-')))) {
        std::fprintf(stderr, "usage: bench_identifybatch [--runs N] [--exe PROGRAM] [FOLDER]\n");
        return args.contains(QStringLiteral("--help")) ? 0 : 2;
    }

    TempCatalogue catalogue;
    {
        ScriptedDialogs dialogs;
        TDBModule module(catalogue.path());
        fillCatalogue(module);
    }
    QTemporaryDir temporary;
    const QString folder = !args.isEmpty() ? args.first() : temporary.path();
    QDir().mkpath(folder);
    std::printf("writing %d files of %d samples...\n", Files, Samples);
    const QStringList files = writeFiles(folder);
    if (!args.isEmpty()) {
        const QString kept = QDir(folder).filePath(QStringLiteral("catalogue.db"));
        QFile::remove(kept);
        QFile::copy(catalogue.path(), kept);
    }

    const QStringList typeArgs{QStringLiteral("--db"), catalogue.path(), QStringLiteral("identify"),
                               QStringLiteral("--type"), QStringLiteral("Тип")};
    const QStringList textArgs = typeArgs + files;
    const QStringList jsonArgs = typeArgs + QStringList{QStringLiteral("--json")} + files;
    const QString cat = QStringLiteral("cat");

    // The files come from the page cache from here on, the program too.
    timed(cat, files);
    timed(exe, textArgs);

    Series startup;
    for (int run = 0; run < StartupRuns; ++run)
        startup.add(timed(exe, typeArgs + QStringList{files.first()}));

    Series catRuns;
    Series textRuns;
    Series jsonRuns;
    for (int run = 0; run < runs; ++run) {
        catRuns.add(timed(cat, files));
        textRuns.add(timed(exe, textArgs));
        jsonRuns.add(timed(exe, jsonArgs));
    }
    const double catMs = catRuns.wallMs();
    const double textMs = textRuns.wallMs();
    const double jsonMs = jsonRuns.wallMs();
    const double catCpu = catRuns.cpuMs();

    std::printf("files: %d x %.1f kB, output to /dev/null, medians of %d rounds\n", Files,
                double(QFileInfo(files.first()).size()) / 1e3, runs);
    std::printf("                          wall ms   x cat     cpu ms   x cat\n");
    const auto row = [&](const char *name, const Series &series) {
        std::printf("%-24s %8.1f %7.2f   %8.1f %7.2f\n", name, series.wallMs(),
                    series.wallMs() / catMs, series.cpuMs(), series.cpuMs() / catCpu);
    };
    row("cat", catRuns);
    row("identify (text)", textRuns);
    row("identify --json", jsonRuns);
    std::printf("start-up (one file)      %8.1f            %8.1f\n", startup.wallMs(),
                startup.cpuMs());
    std::printf("per file, text           %8.3f ms\n", (textMs - startup.wallMs()) / Files);
    std::printf("text / cat:  %.2f (limit 1)\n", textMs / catMs);
    std::printf("json / cat:  %.2f (limit 3)\n", jsonMs / catMs);
    return textMs <= catMs && jsonMs <= 3 * catMs ? 0 : 1;
}
