// AllMixCompare on a type of 5,000 grades with 40 components and 5 ratios each,
// against a chromatogram with 300 identified components, measured side by side
// with one SQL statement that reads all those component and ratio rows.
// Passes when AllMixCompare takes at most three times as long.
#include "benchmedian.h"
#include "gradecomparison.h"
#include "scripteddialogs.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"
#include "typegrades.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Grades = 5000;
constexpr int ComponentsPerGrade = 40;
constexpr int RatiosPerGrade = 5;
constexpr int Identified = 300;
constexpr int Runs = 5;

QString componentName(int i)
{
    return QStringLiteral("Компонент %1").arg(i);
}

void exec(QSqlQuery &query)
{
    if (!query.exec())
        qFatal("%s", qPrintable(query.lastError().text()));
}

// The type's grades, components and ratios, written in one transaction.
int fillCatalogue(TDBModule &module)
{
    const int theme = module.InsertTheme(QStringLiteral("Большой тип"), {});
    QSqlDatabase db = module.IdentConnect();
    db.transaction();
    QRandomGenerator random(42);
    QSqlQuery mix(db);
    mix.prepare(QStringLiteral("INSERT INTO Mixs (Name, Theme) VALUES (?, ?)"));
    QSqlQuery component(db);
    component.prepare(QStringLiteral("INSERT INTO Components (Mix, Name, GostName, MinConc, "
                                     "MaxConc, Enabled, IsGroup) VALUES (?, ?, ?, ?, ?, ?, 0)"));
    QSqlQuery ratio(db);
    ratio.prepare(QStringLiteral("INSERT INTO Divides (Mix, CompIndex1, CompIndex2, MinConc, "
                                 "MaxConc, Enabled) VALUES (?, ?, ?, ?, ?, 0)"));
    for (int g = 0; g < Grades; ++g) {
        mix.addBindValue(QStringLiteral("Сорт %1").arg(g + 1));
        mix.addBindValue(theme);
        exec(mix);
        const int mixKey = mix.lastInsertId().toInt();
        std::vector<int> keys;
        for (int c = 0; c < ComponentsPerGrade; ++c) {
            // Mostly names the chromatogram holds, some it lacks.
            const int name = int(random.bounded(Identified + 60));
            const double lo = random.bounded(3) == 0 ? 0.0 : random.bounded(50.0);
            component.addBindValue(mixKey);
            component.addBindValue(componentName(name));
            component.addBindValue(QStringLiteral("ГОСТ ") + componentName(name));
            component.addBindValue(lo);
            component.addBindValue(lo + random.bounded(60.0));
            component.addBindValue(random.bounded(10) == 0);
            exec(component);
            keys.push_back(component.lastInsertId().toInt());
        }
        for (int r = 0; r < RatiosPerGrade; ++r) {
            ratio.addBindValue(mixKey);
            ratio.addBindValue(keys[std::size_t(r * 2)]);
            ratio.addBindValue(keys[std::size_t(r * 2 + 1)]);
            ratio.addBindValue(random.bounded(1.0));
            ratio.addBindValue(1 + random.bounded(5.0));
            exec(ratio);
        }
    }
    db.commit();
    return theme;
}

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
    const int theme = fillCatalogue(module);
    module.ThemeTable().requery();
    module.ThemeTable().locate(QStringLiteral("Theme"), theme);
    if (module.MixTable().recordCount() != Grades)
        qFatal("the type has %d grades", module.MixTable().recordCount());

    QStringList method;
    std::vector<InMixRow> inMix;
    QRandomGenerator random(7);
    for (int i = 0; i < Identified; ++i) {
        method << componentName(i);
        inMix.push_back({i + 1, componentName(i), random.bounded(80.0), false});
    }
    module.InMix().assign(inMix);
    module.SetMethodNames(MethodNames(method, {}));
    module.MixTable().setRecNo(Grades / 2);

    std::vector<qint64> compareTimes;
    std::vector<qint64> readTimes;
    qint64 rows = 0;
    int best = 0;
    for (int run = 0; run < Runs; ++run) {
        readTimes.push_back(readAllRows(module.IdentConnect(), theme, rows));
        QElapsedTimer timer;
        timer.start();
        best = module.AllMixCompare();
        compareTimes.push_back(timer.nsecsElapsed());
    }
    // Where the time goes: reading the grades, comparing them in memory.
    QElapsedTimer part;
    part.start();
    const GradeSet grades = TypeGrades::read(module.IdentConnect(), module.MixTable());
    const double readGradesMs = part.nsecsElapsed() / 1e6;
    part.restart();
    GradeComparison::compareAll(grades, module.InMix(), module.IdentMethod(), module.ResultTable(),
                                module.InDB());
    const double compareOnlyMs = part.nsecsElapsed() / 1e6;

    const double compareMs = median(compareTimes) / 1e6;
    const double readMs = median(readTimes) / 1e6;
    const double ratio = compareMs / readMs;
    std::printf("rows read by the SQL statement: %lld\n", static_cast<long long>(rows));
    std::printf("matching grades: %d, closest row: %d\n", module.ResultTable().count(), best);
    std::printf("AllMixCompare:      %8.1f ms (median of %d)\n", compareMs, Runs);
    std::printf("  reading the grades: %8.1f ms\n", readGradesMs);
    std::printf("  comparing them:     %8.1f ms\n", compareOnlyMs);
    std::printf("one SQL read:       %8.1f ms (median of %d)\n", readMs, Runs);
    std::printf("ratio:              %8.2f (limit 3)\n", ratio);
    return ratio <= 3.0 ? 0 : 1;
}
