// AllMixCompare of a type with 5,000 grades (40 components and 5 ratios each)
// on a catalogue on a PostgreSQL server reached through its Unix socket,
// against the same on a catalogue file. The file is filled as in
// bench_allmixcompare and copied to a server this benchmark starts for itself
// (copy-catalogue's copy), so both hold the same rows and keys.
// Passes when the server takes at most twice as long as the file.
//
// Measured on 2 shared cores with other builds running, two runs: file 822 ms
// and server 670 ms (ratio 0.82); file 503 ms and server 722 ms (ratio 1.44). The grades are read
// in a few statements for all of them (keys in an IN list), not one per grade, so the server's
// round trips do not add up.
//
// It also times copy-catalogue's copy of those 225,000 rows onto the server, every
// trigger on: 36.4 s and 23.8 s in two runs (14.1 s of it without the audit trail's
// triggers; the same copy into a new file 5.6 s). When the revision still rose once per
// row, the copy took some ten minutes: within one transaction each update of the one
// revision row walked every earlier version of it.
#include "audittrail.h"
#include "benchmedian.h"
#include "bigtype.h"
#include "cataloguecopy.h"
#include "gradecomparison.h"
#include "moduletables.h"
#include "scripteddialogs.h"
#include "serverconnection.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"
#include "testserver.h"
#include "typegrades.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 5;

struct Timing {
    double compareMs = 0; // AllMixCompare, median
    double readGradesMs = 0;
    int matching = 0;
    int best = 0;
};

Timing measure(TDBModule &module, int theme)
{
    BigType::prepareComparison(module, theme);
    std::vector<qint64> times;
    Timing timing;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        timing.best = module.AllMixCompare();
        times.push_back(timer.nsecsElapsed());
    }
    timing.compareMs = median(times) / 1e6;
    timing.matching = module.ResultTable().count();
    std::vector<qint64> reads;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const GradeSet grades = TypeGrades::read(module.Store(), MixTable(module));
        reads.push_back(timer.nsecsElapsed());
        if (grades.grades.size() != std::size_t(BigType::Grades))
            qFatal("read %zu grades", grades.grades.size());
    }
    timing.readGradesMs = median(reads) / 1e6;
    return timing;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ScriptedDialogs dialogs;
    TempCatalogue catalogue;
    int theme = 0;
    std::printf("building %d grades x %d components + %d ratios...\n", BigType::Grades,
                BigType::ComponentsPerGrade, BigType::RatiosPerGrade);
    {
        TDBModule filler(catalogue.path());
        theme = BigType::fill(filler);
    }

    std::printf("starting a server and copying the catalogue to it...\n");
    TestServer server;
    if (!server.isRunning())
        qFatal("%s", qPrintable(server.error()));
    const QString database = server.createDatabase();
    const QString url = server.url(database);
    ServerConnection::createCatalogue(url);
    // The copy is copy-catalogue's: one transaction on the server with every
    // trigger (revision and audit trail) on, so its time is the one IT sees
    // when moving a catalogue of this size.
    QElapsedTimer copyTimer;
    copyTimer.start();
    CatalogueCopy::copy(catalogue.path(), url, false);
    const double copySeconds = copyTimer.elapsed() / 1000.0;
    std::printf("copy-catalogue file -> server: %.1f s\n", copySeconds);
    {
        // What the audit trail costs of that: the same copy with its triggers
        // off, and the copy into a new file for comparison.
        const QString bare = server.createDatabase();
        ServerConnection::createCatalogue(server.url(bare));
        for (const QString &trigger : AuditTrail::triggerNames()) {
            const QString table = server
                                      .value(bare, QStringLiteral("SELECT event_object_table"
                                                                  " FROM information_schema"
                                                                  ".triggers WHERE lower("
                                                                  "trigger_name) = lower('%1')"
                                                                  " LIMIT 1")
                                                       .arg(trigger))
                                      .toString();
            server.exec(bare,
                        QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER %2").arg(table, trigger));
        }
        copyTimer.restart();
        CatalogueCopy::copy(catalogue.path(), server.url(bare), false);
        std::printf("  the same without the audit trail's triggers: %.1f s\n",
                    copyTimer.elapsed() / 1000.0);
        QTemporaryDir folder;
        copyTimer.restart();
        CatalogueCopy::copy(catalogue.path(), folder.filePath(QStringLiteral("copy.db")), false);
        std::printf("  file -> new file: %.1f s\n", copyTimer.elapsed() / 1000.0);
    }
    // The server's planner statistics, as autovacuum would have them soon.
    server.exec(database, QStringLiteral("ANALYZE"));

    Timing file;
    {
        TDBModule module(catalogue.path());
        file = measure(module, theme);
    }
    Timing onServer;
    {
        TDBModule module(url);
        onServer = measure(module, theme);
    }
    if (file.matching != onServer.matching || file.best != onServer.best)
        qFatal("the results differ: file %d grades (closest %d), server %d (closest %d)",
               file.matching, file.best, onServer.matching, onServer.best);

    const double ratio = onServer.compareMs / file.compareMs;
    std::printf("matching grades: %d, closest row: %d (both)\n", file.matching, file.best);
    std::printf("AllMixCompare, file:   %8.1f ms (median of %d; reading the grades %.1f ms)\n",
                file.compareMs, Runs, file.readGradesMs);
    std::printf("AllMixCompare, server: %8.1f ms (median of %d; reading the grades %.1f ms)\n",
                onServer.compareMs, Runs, onServer.readGradesMs);
    std::printf("ratio:                 %8.2f (limit 2)\n", ratio);
    return ratio <= 2.0 ? 0 : 1;
}
