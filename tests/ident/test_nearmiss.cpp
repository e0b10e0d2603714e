// Why no grade fits: the failed demands of a grade with their misses, the
// operator's words for them, and the ranking of the grades that do not match.
#include "nearmiss.h"

#include <QTest>

namespace {

// "Benzol=5.8; g:Arom=44": components, and groups marked "g:".
InMixTable makeInMix(const QString &text)
{
    // Items are split on ';'. Only items that are entirely empty are skipped, so an item of spaces
    // still becomes a row.
    std::vector<InMixRow> rows;
    for (const QString &item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        InMixRow row;
        // The name is trimmed before the "g:" check; a group row keeps the name without its
        // prefix.
        QString name = item.section(QLatin1Char('='), 0, 0).trimmed();
        row.Group = name.startsWith(QLatin1String("g:"));
        row.Name = row.Group ? name.mid(2) : name;
        row.Conc = item.section(QLatin1Char('='), 1).toDouble();
        rows.push_back(row);
    }
    InMixTable table;
    table.assign(rows);
    return table;
}

MethodNames makeMethod(const QString &text)
{
    return MethodNames(text.split(QLatin1Char(';'), Qt::SkipEmptyParts), {});
}

// Components "Benzol:0:5; Arom:0:42" and ratios "C10/C11:0.4:1.1"; the name in
// the standard is the name itself.
GradeDemands makeGrade(const QString &components, const QString &ratios = {})
{
    GradeDemands grade;
    // Each item reads "Name:Min:Max". Missing fields parse as 0, and the standard name copies the
    // plain name.
    for (const QString &item : components.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        GradeComponent component;
        component.Name = item.section(QLatin1Char(':'), 0, 0).trimmed();
        component.GostName = component.Name;
        component.MinConc = item.section(QLatin1Char(':'), 1, 1).toDouble();
        component.MaxConc = item.section(QLatin1Char(':'), 2, 2).toDouble();
        grade.components.push_back(component);
    }
    // A ratio "A/B:min:max" puts A in Name1 and B in Name2. The expected words show C10=3, C11=2
    // measured as 1.5, so the value is Name1 divided by Name2.
    for (const QString &item : ratios.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        GradeRatio ratio;
        const QString names = item.section(QLatin1Char(':'), 0, 0).trimmed();
        ratio.Name1 = names.section(QLatin1Char('/'), 0, 0);
        ratio.Name2 = names.section(QLatin1Char('/'), 1, 1);
        ratio.MinConc = item.section(QLatin1Char(':'), 1, 1).toDouble();
        ratio.MaxConc = item.section(QLatin1Char(':'), 2, 2).toDouble();
        grade.ratios.push_back(ratio);
    }
    return grade;
}

// Maps a reason to the short word used in the "failed" column. The empty string after the switch
// covers any value outside the three cases.
const char *reasonWord(NearMiss::Reason reason)
{
    switch (reason) {
    case NearMiss::Reason::Absent:
        return "absent";
    case NearMiss::Reason::Unknown:
        return "unknown";
    case NearMiss::Reason::OutOfRange:
        return "out_of_range";
    }
    return "";
}

// "Name=grade components|ratios" items, one grade each, numbered in order.
GradeSet makeGrades(const QStringList &grades)
{
    // Positions count from 1 and Mix is 100 plus the position. Every grade is prepared against the
    // same set.names, so all grades share one name table.
    GradeSet set;
    int position = 0;
    for (const QString &text : grades) {
        // The text before '|' gives the components and the text after it the ratios. "Empty="
        // gives a grade with no demands at all.
        const QString demands = text.section(QLatin1Char('='), 1);
        GradeEntry entry;
        entry.Position = ++position;
        entry.Mix = 100 + position;
        entry.Name = text.section(QLatin1Char('='), 0, 0);
        entry.grade = GradeComparison::prepare(makeGrade(demands.section(QLatin1Char('|'), 0, 0),
                                                         demands.section(QLatin1Char('|'), 1, 1)),
                                               set.names);
        set.grades.push_back(std::move(entry));
    }
    return set;
}

} // namespace

class TestNearMiss : public QObject
{
    Q_OBJECT

private slots:
    void failedDemands_data();
    void failedDemands();
    void ranking_data();
    void ranking();
    void sumDoesNotDependOnRowOrder();
    void matchingGradeLeavesNoNearest();
    void collectorFollowsEachChromatogram();
};

void TestNearMiss::failedDemands_data()
{
    QTest::addColumn<QString>("components");
    QTest::addColumn<QString>("ratios");
    QTest::addColumn<QString>("chrom");
    QTest::addColumn<QString>("method");
    // Per failed row: "reason:row", its measured value, miss, relative miss
    // and the operator's words.
    QTest::addColumn<QStringList>("failed");
    QTest::addColumn<QList<double>>("measured");
    QTest::addColumn<QList<double>>("miss");
    QTest::addColumn<QList<double>>("relative");
    QTest::addColumn<QStringList>("words");

    // Rows that test "unknown" pass a narrower method instead of this list.
    const QString method = QStringLiteral("Benzol;Arom;Olef;Propen;Propan;Metanol;C10;C11");
    // Propen must be at least 1 but is absent, so measured is 0 and the miss is the lower bound 1,
    // which as a relative miss is 1.
    QTest::newRow("absent") << "Propen:1:5"
                            << ""
                            << "Propan=80" << method << QStringList{"absent:0"} << QList<double>{0}
                            << QList<double>{1} << QList<double>{1}
                            << QStringList{"нет компонента Propen"};
    // With a minimum of 0 the miss is 0, yet the relative miss is 1: a component unknown to the
    // method counts as a whole miss.
    QTest::newRow("not known to the method")
        << "Propen:0:5"
        << ""
        << "Propan=80"
        << "Propan" << QStringList{"unknown:0"} << QList<double>{0} << QList<double>{0}
        << QList<double>{1} << QStringList{"компонент Propen не известен методу"};
    // 5.8 over a maximum of 5 gives a miss of 0.8, taken relative to the broken bound: 0.8 / 5 =
    // 0.16.
    QTest::newRow("above") << "Benzol:0:5"
                           << ""
                           << "Benzol=5.8" << method << QStringList{"out_of_range:0"}
                           << QList<double>{5.8} << QList<double>{5.8 - 5}
                           << QList<double>{(5.8 - 5) / 5}
                           << QStringList{"Benzol 5,8 % при норме 0–5 (выше на 0,8)"};
    // 78.1 below a minimum of 80 gives a miss of 1.9, and 1.9 / 80 is the relative miss.
    QTest::newRow("below") << "Propan:80:100"
                           << ""
                           << "Propan=78.1" << method << QStringList{"out_of_range:0"}
                           << QList<double>{78.1} << QList<double>{80 - 78.1}
                           << QList<double>{(80 - 78.1) / 80}
                           << QStringList{"Propan 78,1 % при норме 80–100 (ниже на 1,9)"};
    // The broken bound is 0, so the miss is taken relative to the range width of 4 instead: 1 / 4
    // = 0.25.
    QTest::newRow("above a bound of 0: against the width")
        << "Propan:-4:0"
        << ""
        << "Propan=1" << method << QStringList{"out_of_range:0"} << QList<double>{1}
        << QList<double>{1} << QList<double>{0.25}
        << QStringList{"Propan 1 % при норме -4–0 (выше на 1)"};
    // Both bound and width are 0 here, so the relative miss is 1, and the words show the norm as a
    // single "0".
    QTest::newRow("must be absent, present")
        << "Metanol:0:0"
        << ""
        << "Metanol=0.3" << method << QStringList{"out_of_range:0"} << QList<double>{0.3}
        << QList<double>{0.3} << QList<double>{1}
        << QStringList{"Metanol 0,3 % при норме 0 (выше на 0,3)"};
    // The ratio is inDB row 2 because the two component rows come first. 3 / 2 = 1.5 exceeds 1.1
    // by 0.4.
    QTest::newRow("ratio above") << "C10:0:100; C11:0:100"
                                 << "C10/C11:0.4:1.1"
                                 << "C10=3; C11=2" << method << QStringList{"out_of_range:2"}
                                 << QList<double>{1.5} << QList<double>{1.5 - 1.1}
                                 << QList<double>{(1.5 - 1.1) / 1.1}
                                 << QStringList{"C10/C11 1,5 при норме 0,4–1,1 (выше на 0,4)"};
    // With C11 absent the miss equals the lower bound 0.4, the relative miss is 1, and the words
    // lead with the ratio's name.
    QTest::newRow("ratio with an end missing")
        << "C10:0:100; C11:0:100"
        << "C10/C11:0.4:1.1"
        << "C10=3" << method << QStringList{"absent:2"} << QList<double>{0} << QList<double>{0.4}
        << QList<double>{1} << QStringList{"C10/C11: нет компонента C11"};
    // With only C10 in the method, the ratio sits at row 1. Its measured value is still 3 / 2 from
    // InMix even though C11 is unknown.
    QTest::newRow("ratio with an end unknown")
        << "C10:1:100"
        << "C10/C11:1:2"
        << "C10=3; C11=2"
        << "C10" << QStringList{"unknown:1"} << QList<double>{1.5} << QList<double>{0}
        << QList<double>{1} << QStringList{"C10/C11: компонент C11 не известен методу"};
    // Propan and Olef are absent from the sample, but their minimum of 0 lets them pass, so only
    // rows 0 and 1 are reported.
    QTest::newRow("several demands, passing ones left out")
        << "Benzol:0:1; Arom:0:42; Propan:0:100; Olef:0:18"
        << ""
        << "Benzol=5.8; Arom=44.2; " << method << QStringList{"out_of_range:0", "out_of_range:1"}
        << QList<double>{5.8, 44.2} << QList<double>{5.8 - 1, 44.2 - 42}
        << QList<double>{(5.8 - 1) / 1, (44.2 - 42) / 42}
        << QStringList{"Benzol 5,8 % при норме 0–1 (выше на 4,8)",
                       "Arom 44,2 % при норме 0–42 (выше на 2,2)"};
}

void TestNearMiss::failedDemands()
{
    QFETCH(QString, components);
    QFETCH(QString, ratios);
    QFETCH(QString, chrom);
    QFETCH(QString, method);
    QFETCH(QStringList, failed);
    QFETCH(QList<double>, measured);
    QFETCH(QList<double>, miss);
    QFETCH(QList<double>, relative);
    QFETCH(QStringList, words);

    const InMixTable inMix = makeInMix(chrom);
    const MethodNames names = makeMethod(method);
    InDBTable inDB;
    // compare fills inDB with one row per demand, components before ratios; failedDemands then
    // reads those rows back.
    const GradeVerdict verdict =
        GradeComparison::compare(makeGrade(components, ratios), inMix, names, inDB);
    QVERIFY(!verdict.matched);

    const std::vector<NearMiss::FailedDemand> found =
        NearMiss::failedDemands(inDB.rows(), inMix, names);
    QCOMPARE(int(found.size()), failed.size());
    for (qsizetype i = 0; i < failed.size(); ++i) {
        const NearMiss::FailedDemand &demand = found[std::size_t(i)];
        // demand.row indexes inDB.rows(), which ties each reported demand back to its row's name,
        // ratio flag and bounds.
        const InDBRow &row = inDB.rows()[std::size_t(demand.row)];
        QCOMPARE(QStringLiteral("%1:%2").arg(reasonWord(demand.reason)).arg(demand.row), failed[i]);
        QCOMPARE(demand.name, row.Name);
        QCOMPARE(demand.ratio, row.Divide);
        QCOMPARE(demand.min, row.Min);
        QCOMPARE(demand.max, row.Max);
        QCOMPARE(demand.measured, measured[i]);
        QCOMPARE(demand.miss, miss[i]);
        QCOMPARE(demand.relativeMiss, relative[i]);
        // The words use a decimal comma, an en dash between the bounds and a direction word with
        // the miss.
        QCOMPARE(NearMiss::describe(demand), words[i]);
    }
}

void TestNearMiss::ranking_data()
{
    QTest::addColumn<QStringList>("grades"); // "Name=components|ratios", in list order
    QTest::addColumn<QString>("chrom");
    QTest::addColumn<QStringList>("nearest"); // names, nearest first
    QTest::addColumn<QString>("first");       // describe() of the nearest

    const QString chrom = QStringLiteral("Benzol=5.8; Arom=44.2; Olef=21.5");
    // K2 fails one demand, K5 two and K3 three. Count ranks before the size of the misses.
    QTest::newRow("fewer failed demands first, however large")
        << QStringList{"K3=Benzol:0:1; Arom:0:42; Olef:0:18", "K5=Benzol:0:1; Arom:0:35",
                       "K2=Benzol:0:5"}
        << chrom << QStringList{"K2", "K5", "K3"} << "K2: Benzol 5,8 % при норме 0–5 (выше на 0,8)";
    // Each grade fails once. The relative misses are 4.8 for Wide, 4.2 / 40 = 0.105 for Near and
    // 1.5 / 20 = 0.075 for Nearer.
    QTest::newRow("same count: smaller sum of relative misses first")
        << QStringList{"Wide=Benzol:0:1", "Near=Arom:0:40", "Nearer=Olef:0:20"} << chrom
        << QStringList{"Nearer", "Near", "Wide"}
        << "Nearer: Olef 21,5 % при норме 0–20 (выше на 1,5)";
    // With equal counts and sums, the order of the grade list decides.
    QTest::newRow("equal: grade list order")
        << QStringList{"B=Benzol:0:5", "A=Benzol:0:5", "C=Benzol:0:5"} << chrom
        << QStringList{"B", "A", "C"} << "B: Benzol 5,8 % при норме 0–5 (выше на 0,8)";
    // Lost's absent component weighs 1. Off's miss of 0.51 / 5.29 is about 0.096, so Off ranks
    // first.
    QTest::newRow("absent counts as a whole miss")
        << QStringList{"Lost=Propen:1:2", "Off=Benzol:0:5.29"} << chrom
        << QStringList{"Off", "Lost"} << "Off: Benzol 5,8 % при норме 0–5,29 (выше на 0,51)";
    // "Empty" has no demands and does not appear among the near grades at all.
    QTest::newRow("a grade without demands is not near")
        << QStringList{"Empty=", "K2=Benzol:0:5"} << chrom << QStringList{"K2"}
        << "K2: Benzol 5,8 % при норме 0–5 (выше на 0,8)";
    // describe prefixes the grade name and joins the failed demands with "; ". The ratio 5.8 /
    // 44.2 is printed at full precision.
    QTest::newRow("several failed demands in words")
        << QStringList{"K3=Benzol:0:1; Arom:0:42|Benzol/Arom:1:2"} << chrom << QStringList{"K3"}
        << "K3: Benzol 5,8 % при норме 0–1 (выше на 4,8); Arom 44,2 % при норме 0–42 (выше на "
           "2,2); Benzol/Arom 0,131221719457014 при норме 1–2 (ниже на 0,868778280542986)";
}

void TestNearMiss::ranking()
{
    QFETCH(QStringList, grades);
    QFETCH(QString, chrom);
    QFETCH(QStringList, nearest);
    QFETCH(QString, first);

    const GradeSet set = makeGrades(grades);
    const InMixTable inMix = makeInMix(chrom);
    const MethodNames method = makeMethod(QStringLiteral("Benzol;Arom;Olef;Propen"));
    NearMiss::Collector collector(inMix, method);
    ResultMemoryTable results;
    InDBTable inDB;
    // The collector's visitor observes every grade as compareAll goes. With no grade matching,
    // compareAll returns NoClosestGrade.
    QCOMPARE(GradeComparison::compareAll(set, inMix, method, results, inDB, collector.visitor()),
             NoClosestGrade);

    const std::vector<NearMiss::NearGrade> ranked = collector.nearest();
    QStringList names;
    for (const NearMiss::NearGrade &grade : ranked)
        names << grade.name;
    QCOMPARE(names, nearest);
    QCOMPARE(NearMiss::describe(ranked.front()), first);
    // The same grades handed over in reverse come out in the same order.
    std::vector<NearMiss::NearGrade> reversed(ranked.rbegin(), ranked.rend());
    names.clear();
    for (const NearMiss::NearGrade &grade : NearMiss::rank(reversed))
        names << grade.name;
    QCOMPARE(names, nearest);
    // Compared once more on their own, the same.
    names.clear();
    // nearestOf compares the set afresh without a collector and must agree with it.
    for (const NearMiss::NearGrade &grade : NearMiss::nearestOf(set, inMix, method))
        names << grade.name;
    QCOMPARE(names, nearest);
    // The first few only.
    QCOMPARE(int(collector.nearest(1).size()), 1);
    QCOMPARE(collector.nearest(1).front().name, nearest.front());
}

void TestNearMiss::sumDoesNotDependOnRowOrder()
{
    // Relative misses 0.1, 0.2 and 0.3: added in the order of the rows they
    // give 0.6000000000000001 one way and 0.6 the other, which would put the
    // later grade first.
    const GradeSet set = makeGrades({"Up=A:0:10; B:0:10; C:0:10", "Down=C:0:10; B:0:10; A:0:10"});
    const InMixTable inMix = makeInMix(QStringLiteral("A=11; B=12; C=13"));
    const MethodNames method = makeMethod(QStringLiteral("A;B;C"));
    NearMiss::Collector collector(inMix, method);
    ResultMemoryTable results;
    InDBTable inDB;
    GradeComparison::compareAll(set, inMix, method, results, inDB, collector.visitor());
    const std::vector<NearMiss::NearGrade> ranked = collector.nearest();
    QCOMPARE(int(ranked.size()), 2);
    QCOMPARE(ranked[0].name, QStringLiteral("Up"));
    QCOMPARE(ranked[1].name, QStringLiteral("Down"));
    // The sums are compared exactly, so any difference in the order of addition would make this
    // fail.
    QCOMPARE(ranked[0].relativeMissSum, ranked[1].relativeMissSum);
}

void TestNearMiss::matchingGradeLeavesNoNearest()
{
    // Whether the matching grade comes first or last.
    for (const QStringList &grades : {QStringList{"Fits=Benzol:5:6", "Off=Benzol:0:1"},
                                      QStringList{"Off=Benzol:0:1", "Fits=Benzol:5:6"}}) {
        const GradeSet set = makeGrades(grades);
        const InMixTable inMix = makeInMix(QStringLiteral("Benzol=5.8"));
        const MethodNames method = makeMethod(QStringLiteral("Benzol"));
        NearMiss::Collector collector(inMix, method);
        ResultMemoryTable results;
        InDBTable inDB;
        // When some grade fits, compareAll returns something other than NoClosestGrade.
        QVERIFY(GradeComparison::compareAll(set, inMix, method, results, inDB, collector.visitor())
                != NoClosestGrade);
        QVERIFY(collector.anyMatched());
        // Once any grade has matched, no near grades are reported, even though Off still fails.
        QVERIFY(collector.nearest().empty());
        // clear resets the matched flag, ready for the next chromatogram.
        collector.clear();
        QVERIFY(!collector.anyMatched());
    }
}

void TestNearMiss::collectorFollowsEachChromatogram()
{
    // A batch keeps one collector and one table of rows, refilled for every
    // file: after clear() a demand is measured in the rows of the file at
    // hand, wherever its component stands now, and a component the file
    // lacks is missing, whatever the file before held.
    const GradeSet set = makeGrades({"Clean=Propen:0:0; Olef:0:5"});
    const MethodNames method = makeMethod(QStringLiteral("Benzol;Propen;Olef"));
    InMixTable inMix = makeInMix(QStringLiteral("Benzol=1; Propen=3; Olef=9"));
    NearMiss::Collector collector(inMix, method);
    ResultMemoryTable results;
    InDBTable inDB;
    // Propen 3 exceeds its maximum of 0 and Olef 9 exceeds 5, so both demands fail.
    GradeComparison::compareAll(set, inMix, method, results, inDB, collector.visitor());
    QCOMPARE(NearMiss::describe(collector.nearest().front()),
             QStringLiteral("Clean: Propen 3 % при норме 0 (выше на 3); Olef 9 % при норме 0–5 "
                            "(выше на 4)"));

    collector.clear();
    // Propen now stands at row 0 and Olef is gone. Olef's minimum of 0 lets its absence pass,
    // which leaves only Propen.
    inMix = makeInMix(QStringLiteral("Propen=7; Benzol=2"));
    GradeComparison::compareAll(set, inMix, method, results, inDB, collector.visitor());
    QCOMPARE(NearMiss::describe(collector.nearest().front()),
             QStringLiteral("Clean: Propen 7 % при норме 0 (выше на 7)"));
}

QTEST_GUILESS_MAIN(TestNearMiss)
#include "test_nearmiss.moc"
