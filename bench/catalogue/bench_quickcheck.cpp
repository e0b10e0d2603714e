// SQLite's quick_check on a catalogue of 5,000 grades with 40 components and 5
// ratios each (the catalogue of bench_allmixcompare), through its own
// connection as the desktop program runs it. The desktop program runs it at
// start when it costs at most 50 ms here, in the background otherwise.
#include "benchmedian.h"
#include "cataloguecheck.h"
#include "tempcatalogue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <vector>

namespace {

constexpr int Grades = 5000;
constexpr int ComponentsPerGrade = 40;
constexpr int RatiosPerGrade = 5;
constexpr int Runs = 7;

void exec(QSqlQuery &query, const QString &sql)
{
    if (!query.exec(sql))
        qFatal("%s", qPrintable(query.lastError().text()));
}

void fill(const QString &path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(path);
    if (!db.open())
        qFatal("%s", qPrintable(db.lastError().text()));
    {
        QSqlQuery query(db);
        exec(query, QStringLiteral("BEGIN"));
        exec(query, QStringLiteral("INSERT INTO Themes (Theme, Name) VALUES (1, 'Большой тип')"));
        exec(query, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                   "FROM n WHERE i < %1) INSERT INTO Mixs (Mix, Name, Theme) "
                                   "SELECT i, 'Сорт ' || i, 1 FROM n")
                        .arg(Grades));
        exec(query, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 "
                                   "FROM n WHERE i < %1) INSERT INTO Components (Component, Mix, "
                                   "Name, GostName, MinConc, MaxConc, Enabled) SELECT i + 1, "
                                   "1 + i / %2, 'Компонент ' || abs(random() % 360), "
                                   "'ГОСТ Компонент ' || (i % %2), abs(random() % 50), "
                                   "50 + abs(random() % 60), (i % 10 = 0) FROM n")
                        .arg(Grades * ComponentsPerGrade - 1)
                        .arg(ComponentsPerGrade));
        exec(query, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 "
                                   "FROM n WHERE i < %1) INSERT INTO Divides (Mix, CompIndex1, "
                                   "CompIndex2, MinConc, MaxConc) SELECT 1 + i / %2, "
                                   "(i / %2) * %3 + (i % %2) * 2 + 1, "
                                   "(i / %2) * %3 + (i % %2) * 2 + 2, 0.1, 0.9 FROM n")
                        .arg(Grades * RatiosPerGrade - 1)
                        .arg(RatiosPerGrade)
                        .arg(ComponentsPerGrade));
        exec(query, QStringLiteral("COMMIT"));
        exec(query, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TempCatalogue catalogue;
    fill(catalogue.path());

    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QString problem = CatalogueCheck::quickCheck(catalogue.path());
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!problem.isEmpty())
            qFatal("quick_check: %s", qPrintable(problem));
    }
    const double ms = median(times);
    std::printf("quick_check of %d grades (%d components, %d ratios, %.1f MB): %.1f ms "
                "(median of %d)\n",
                Grades, Grades * ComponentsPerGrade, Grades * RatiosPerGrade,
                double(QFileInfo(catalogue.path()).size()) / 1e6, ms, Runs);
    std::printf("at start when at most 50 ms: %s\n", ms <= 50 ? "yes" : "no, in the background");
    return 0;
}
