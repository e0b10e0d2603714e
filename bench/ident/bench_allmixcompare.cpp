// AllMixCompare on a type of 5,000 grades with 40 components and 5 ratios each,
// against a chromatogram with 300 identified components, measured side by side
// with one SQL statement that reads all those component and ratio rows.
// Passes when AllMixCompare takes at most three times as long.
#include "benchmedian.h"
#include "benchsql.h"
#include "bigtype.h"
#include "gradecomparison.h"
#include "identificationsession.h"
#include "moduletables.h"
#include "scripteddialogs.h"
#include "storeconnection.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"
#include "typegrades.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace BigType;

constexpr int Runs = 5;

// The baseline: one statement that reads every component and ratio row of
// the type, every column the comparison uses.
qint64 readAllRows(const QSqlDatabase &db, int theme, qint64 &rows)
{
    QElapsedTimer timer;
    timer.start();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT Mix, Name, GostName, MinConc, MaxConc, Enabled FROM Components"
        " WHERE Mix IN (SELECT Mix FROM Mixs WHERE Theme = :t1)"
        " UNION ALL SELECT Mix, Name1, Name2, MinConc, MaxConc, Enabled FROM DivideFull"
        " WHERE Mix IN (SELECT Mix FROM Mixs WHERE Theme = :t2)"));
    query.bindValue(QStringLiteral(":t1"), theme);
    query.bindValue(QStringLiteral(":t2"), theme);
    exec(query);
    rows = 0;
    double sum = 0;
    while (query.next()) {
        ++rows;
        sum += query.value(0).toInt() + query.value(1).toString().size()
               + query.value(2).toString().size() + query.value(3).toDouble()
               + query.value(4).toDouble() + query.value(5).toBool();
    }
    const qint64 ns = timer.nsecsElapsed();
    if (sum < 0)
        std::puts("");
    return ns;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TempCatalogue catalogue;
    ScriptedDialogs dialogs;
    TDBModule module(catalogue.path());
    std::printf("building %d grades x %d components + %d ratios...\n", Grades, ComponentsPerGrade,
                RatiosPerGrade);
    const int theme = fill(module);
    prepareComparison(module, theme);

    std::vector<qint64> compareTimes;
    std::vector<qint64> readTimes;
    qint64 rows = 0;
    int best = 0;
    for (int run = 0; run < Runs; ++run) {
        readTimes.push_back(readAllRows(moduleConnection(module), theme, rows));
        QElapsedTimer timer;
        timer.start();
        best = module.AllMixCompare();
        compareTimes.push_back(timer.nsecsElapsed());
    }
    // The window's F9: the same comparison, and the result value made from
    // the grades it read, in one view of the catalogue.
    std::vector<qint64> sessionTimes;
    {
        TChromModule chrom;
        IdentificationSession session(module, chrom);
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            session.identify();
            sessionTimes.push_back(timer.nsecsElapsed());
        }
    }
    // Where the time goes: reading the grades, comparing them in memory.
    QElapsedTimer part;
    part.start();
    const GradeSet grades = TypeGrades::read(module.Store(), MixTable(module));
    const double readGradesMs = part.nsecsElapsed() / 1e6;
    part.restart();
    GradeComparison::compareAll(grades, module.InMix(), module.IdentMethod(),
                                ModuleTablesForTests::results(module),
                                ModuleTablesForTests::inDB(module));
    const double compareOnlyMs = part.nsecsElapsed() / 1e6;

    const double compareMs = median(compareTimes) / 1e6;
    const double readMs = median(readTimes) / 1e6;
    const double ratio = compareMs / readMs;
    std::printf("rows read by the SQL statement: %lld\n", static_cast<long long>(rows));
    std::printf("matching grades: %d, closest row: %d\n", module.ResultTable().count(), best);
    std::printf("AllMixCompare:      %8.1f ms (median of %d)\n", compareMs, Runs);
    std::printf("session identify:   %8.1f ms (median of %d; with the result value)\n",
                median(sessionTimes) / 1e6, Runs);
    std::printf("  reading the grades: %8.1f ms\n", readGradesMs);
    std::printf("  comparing them:     %8.1f ms\n", compareOnlyMs);
    std::printf("one SQL read:       %8.1f ms (median of %d)\n", readMs, Runs);
    std::printf("ratio:              %8.2f (limit 3)\n", ratio);
    return ratio <= 3.0 ? 0 : 1;
}
