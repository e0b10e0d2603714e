// The comparison of one grade with the contents of a chromatogram, without a
// database: presence and range verdicts of components and ratios, and the
// deviation of a grade.
#include "gradecomparison.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

// "Metan=5; Etan=2; g:Alkanes=30": components, and groups marked "g:". Like
// the chromatogram's, the table lists the components first, then the groups.
InMixTable makeInMix(const QString &text)
{
    // Items are name=value with the name trimmed; a "g:" prefix marks a group and is cut off, and
    // Number counts from 1 within each kind. Example: "Metan=5; g:Alkanes=30; Etan=2" gives
    // Metan#1, Etan#2, then Alkanes#1.
    std::vector<InMixRow> components;
    std::vector<InMixRow> groups;
    for (const QString &item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString name = item.section(QLatin1Char('='), 0, 0).trimmed();
        InMixRow row;
        row.Group = name.startsWith(QLatin1String("g:"));
        if (row.Group)
            name = name.mid(2);
        std::vector<InMixRow> &kind = row.Group ? groups : components;
        row.Number = int(kind.size()) + 1;
        row.Name = name;
        row.Conc = item.section(QLatin1Char('='), 1).toDouble();
        kind.push_back(row);
    }
    components.insert(components.end(), groups.begin(), groups.end());
    InMixTable table;
    table.assign(components);
    return table;
}

// "Metan;Etan|Alkanes": component names, then after "|" group names. Names
// keep their blanks.
MethodNames makeMethod(const QString &text)
{
    // parts.value gives an empty string when "|" is missing, so "Metan;Etan" has no groups and ""
    // gives an empty method; empty items are skipped.
    const QStringList parts = text.split(QLatin1Char('|'));
    const auto names = [](const QString &part) {
        return part.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    };
    return MethodNames(names(parts.value(0)), names(parts.value(1)));
}

// "Metan:1:10; !Etan:0:5": name, MinConc, MaxConc; "!" marks a switched-off row.
GradeDemands makeGrade(const QString &components, const QString &ratios)
{
    // Items are trimmed as a whole and split at ':' into name, MinConc and MaxConc; blanks inside
    // stay, so "  Metan :1:10" yields the name "Metan ", and a missing field reads as 0.
    GradeDemands grade;
    for (QString item : components.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        item = item.trimmed();
        GradeComponent component;
        // The leading '!' sets Enabled and is cut off before the name is read.
        component.Enabled = item.startsWith(QLatin1Char('!'));
        if (component.Enabled)
            item = item.mid(1);
        component.Name = item.section(QLatin1Char(':'), 0, 0);
        // The GostName is derived from the name, so the layout check knows what to expect.
        component.GostName = QStringLiteral("ГОСТ ") + component.Name;
        component.MinConc = item.section(QLatin1Char(':'), 1, 1).toDouble();
        component.MaxConc = item.section(QLatin1Char(':'), 2, 2).toDouble();
        grade.components.push_back(component);
    }
    // "A/B:1:3; !C/D:0:1"
    for (QString item : ratios.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        item = item.trimmed();
        GradeRatio ratio;
        ratio.Enabled = item.startsWith(QLatin1Char('!'));
        if (ratio.Enabled)
            item = item.mid(1);
        // The names are split at '/' and keep their blanks; " Metan / Propan :3:1" gives "Metan "
        // and " Propan".
        const QString names = item.section(QLatin1Char(':'), 0, 0);
        ratio.Name1 = names.section(QLatin1Char('/'), 0, 0);
        ratio.Name2 = names.section(QLatin1Char('/'), 1, 1);
        ratio.MinConc = item.section(QLatin1Char(':'), 1, 1).toDouble();
        ratio.MaxConc = item.section(QLatin1Char(':'), 2, 2).toDouble();
        grade.ratios.push_back(ratio);
    }
    return grade;
}

// Runs one grade against a chromatogram and method given in the text forms above and returns the
// InDB it filled; the verdict is only written out when a pointer is passed.
InDBTable compareGrade(const QString &chrom, const QString &method, const GradeDemands &grade,
                       GradeVerdict *verdict = nullptr)
{
    const InMixTable inMix = makeInMix(chrom);
    InDBTable inDB;
    const GradeVerdict result = GradeComparison::compare(grade, inMix, makeMethod(method), inDB);
    if (verdict)
        *verdict = result;
    return inDB;
}

} // namespace

class TestGradeComparison : public QObject
{
    Q_OBJECT

private slots:
    void component_data();
    void component();
    void ratio_data();
    void ratio();
    void deviation_data();
    void deviation();
    void demandsLayout();
    void nothingToCompare();
    void textsCutToWidths();
    void extremeValuesStayFinite();
};

void TestGradeComparison::component_data()
{
    // Each data row holds one component demand; conc, present and inRange are the expected Conc,
    // CompYes and CompInConc of its single InDB row.
    QTest::addColumn<QString>("chrom");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("demand"); // name:MinConc:MaxConc
    QTest::addColumn<double>("conc");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("inRange");

    // Metan and Etan are present, Alkanes is a group; Propan and Olefins are known to the method
    // but absent.
    const QString chrom = QStringLiteral("Metan=5; Etan=2; g:Alkanes=30");
    const QString method = QStringLiteral("Metan;Etan;Propan|Alkanes;Olefins");
    QTest::newRow("in range") << chrom << method << "Metan:1:10" << 5.0 << true << true;
    QTest::newRow("below range") << chrom << method << "Metan:6:10" << 5.0 << true << false;
    QTest::newRow("above range") << chrom << method << "Metan:1:4" << 5.0 << true << false;
    QTest::newRow("equal to lower bound") << chrom << method << "Metan:5:10" << 5.0 << true << true;
    QTest::newRow("equal to upper bound") << chrom << method << "Metan:1:5" << 5.0 << true << true;
    // Reversed bounds read as a range, so 10..1 holds 5 and 4..1 does not.
    QTest::newRow("bounds reversed") << chrom << method << "Metan:10:1" << 5.0 << true << true;
    QTest::newRow("bounds reversed, out") << chrom << method << "Metan:4:1" << 5.0 << true << false;
    // An absent 0..0 demand passes even for a name the method does not know.
    QTest::newRow("0..0 and absent") << chrom << method << "Propan:0:0" << 0.0 << true << true;
    QTest::newRow("0..0 and absent, unknown")
        << chrom << method << "Xenon:0:0" << 0.0 << true << true;
    // A present 0..0 demand fails, and its row shows Conc 0.
    QTest::newRow("0..0 but present") << chrom << method << "Metan:0:0" << 0.0 << true << false;
    // A missing 0..X demand passes only when the method knows the name as a component or as a
    // group; unknown names, an empty method, a lower bound above 0 or a negative one make it
    // absent.
    QTest::newRow("0..X missing, method component")
        << chrom << method << "Propan:0:3" << 0.0 << true << true;
    QTest::newRow("0..X missing, method group")
        << chrom << method << "Olefins:0:3" << 0.0 << true << true;
    QTest::newRow("0..X missing, unknown")
        << chrom << method << "Xenon:0:3" << 0.0 << false << false;
    // Reversed 3..0 reads as 0..3 and passes like any 0..X demand.
    QTest::newRow("X..0 reversed, missing, known")
        << chrom << method << "Propan:3:0" << 0.0 << true << true;
    QTest::newRow("0..X missing, no method") << chrom << ""
                                             << "Propan:0:3" << 0.0 << false << false;
    QTest::newRow("X..Y missing, known")
        << chrom << method << "Propan:1:3" << 0.0 << false << false;
    // Names match whole, ignoring letter case, Cyrillic included, and blanks at either end, in
    // demand and method alike; a prefix or a longer name never matches.
    QTest::newRow("letter case") << chrom << method << "METAN:1:10" << 5.0 << true << true;
    QTest::newRow("cyrillic letter case") << "Метан=5"
                                          << "Метан"
                                          << "МЕТАН:1:10" << 5.0 << true << true;
    QTest::newRow("blanks in catalogue")
        << chrom << method << "  Metan :1:10" << 5.0 << true << true;
    QTest::newRow("blanks in method name, 0..X") << chrom << " Propan ;Etan"
                                                 << "propan:0:3" << 0.0 << true << true;
    QTest::newRow("no partial match") << chrom << method << "Meta:1:10" << 0.0 << false << false;
    QTest::newRow("no partial match, longer")
        << chrom << method << "Metan2:1:10" << 0.0 << false << false;
    QTest::newRow("group matched by name")
        << chrom << method << "alkanes:20:40" << 30.0 << true << true;
    // Components come before groups in the table, so the first Metan is the component at 5, not
    // the group at 50 listed first in the text.
    QTest::newRow("first occurrence: component before group")
        << "g:Metan=50; Metan=5; Metan=7" << method << "Metan:1:10" << 5.0 << true << true;
    // Among several components of one name the first counts: 50 is taken and fails 1..10.
    QTest::newRow("first occurrence among components")
        << "Metan=50; Metan=5" << method << "Metan:1:10" << 50.0 << true << false;
    QTest::newRow("negative lower bound, missing")
        << chrom << method << "Propan:-1:3" << 0.0 << false << false;
}

void TestGradeComparison::component()
{
    QFETCH(QString, chrom);
    QFETCH(QString, method);
    QFETCH(QString, demand);
    QFETCH(double, conc);
    QFETCH(bool, present);
    QFETCH(bool, inRange);

    const InDBTable inDB = compareGrade(chrom, method, makeGrade(demand, {}));
    QCOMPARE(inDB.count(), 1);
    const InDBRow &row = inDB.at(0);
    QCOMPARE(row.Conc, conc);
    QCOMPARE(row.CompYes, present);
    QCOMPARE(row.CompInConc, inRange);
}

void TestGradeComparison::ratio_data()
{
    QTest::addColumn<QString>("chrom");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("demand"); // dividend/divisor:MinConc:MaxConc
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("inRange");

    // Z is zero, N negative and G a group, while the method also knows C, which the chromatogram
    // lacks.
    const QString chrom = QStringLiteral("A=8; B=2; Z=0; N=-4; g:G=6");
    const QString method = QStringLiteral("A;B;Z;N;C|G;H");
    // 8/2 = 4.
    QTest::newRow("in range") << chrom << method << "A/B:2:6" << 4.0 << true << true;
    QTest::newRow("out of range") << chrom << method << "A/B:5:6" << 4.0 << true << false;
    QTest::newRow("equal to bounds") << chrom << method << "A/B:4:4" << 4.0 << true << true;
    QTest::newRow("bounds reversed") << chrom << method << "A/B:6:2" << 4.0 << true << true;
    // With the dividend missing the row is absent with Conc 0, and passes only when the range
    // holds 0.
    QTest::newRow("dividend missing") << chrom << method << "C/B:1:5" << 0.0 << false << false;
    QTest::newRow("dividend missing, range from 0")
        << chrom << method << "C/B:0:5" << 0.0 << false << true;
    QTest::newRow("divisor missing") << chrom << method << "A/C:1:5" << 0.0 << false << false;
    // A zero or negative product of the two concentrations makes the row absent with value 0,
    // which passes when the range holds 0.
    QTest::newRow("dividend zero") << chrom << method << "Z/B:0:5" << 0.0 << false << true;
    QTest::newRow("divisor zero") << chrom << method << "A/Z:1:5" << 0.0 << false << false;
    QTest::newRow("negative product") << chrom << method << "N/B:-5:5" << 0.0 << false << true;
    // Two negative concentrations give a positive product, and -8/-2 = 4 counts as present.
    QTest::newRow("both negative") << "A=-8; B=-2" << method << "A/B:1:5" << 4.0 << true << true;
    // Both names must be known to the method, in either list; otherwise the quotient is still
    // shown but the row fails.
    QTest::newRow("divisor unknown to method") << chrom << "A;Z|G"
                                               << "A/B:2:6" << 4.0 << true << false;
    QTest::newRow("dividend unknown to method") << chrom << "B|G"
                                                << "A/B:2:6" << 4.0 << true << false;
    QTest::newRow("both names in group list") << chrom << "|A;B"
                                              << "A/B:2:6" << 4.0 << true << true;
    QTest::newRow("names in either list") << chrom << "B;X;Y|Q;A"
                                          << "A/B:2:6" << 4.0 << true << true;
    // A group can end a ratio: 6/2 = 3.
    QTest::newRow("group ends") << chrom << method << "G/B:1:5" << 3.0 << true << true;
    QTest::newRow("letter case and blanks") << chrom << " a |b "
                                            << " a / B :2:6" << 4.0 << true << true;
}

void TestGradeComparison::ratio()
{
    QFETCH(QString, chrom);
    QFETCH(QString, method);
    QFETCH(QString, demand);
    QFETCH(double, value);
    QFETCH(bool, present);
    QFETCH(bool, inRange);

    const InDBTable inDB = compareGrade(chrom, method, makeGrade({}, demand));
    QCOMPARE(inDB.count(), 1);
    const InDBRow &row = inDB.at(0);
    QVERIFY(row.Divide);
    QCOMPARE(row.Conc, value);
    QCOMPARE(row.CompYes, present);
    QCOMPARE(row.CompInConc, inRange);
}

void TestGradeComparison::deviation_data()
{
    // The deviation is the root of the sum of squared differences from the range middles, divided
    // by the number of component rows; with no component rows the ratio rows form the divisor.
    QTest::addColumn<QString>("chrom");
    QTest::addColumn<QString>("components");
    QTest::addColumn<QString>("ratios");
    QTest::addColumn<bool>("matched");
    QTest::addColumn<double>("ass");

    const QString chrom = QStringLiteral("A=8; B=2; C=1");
    QTest::newRow("at the middle") << chrom << "A:6:10"
                                   << "" << true << 0.0;
    QTest::newRow("one component") << chrom << "A:0:10"
                                   << "" << true << 3.0;
    QTest::newRow("two components") << chrom << "A:0:10; B:0:8"
                                    << "" << true << std::sqrt((9.0 + 4.0) / 2);
    // Missing D 0..4 counts as 0 against a middle of 2, giving 4.
    QTest::newRow("missing 0..X counts as 0") << chrom << "A:0:10; D:0:4"
                                              << "" << true << std::sqrt((9.0 + 4.0) / 2);
    // Absent 0..0 gives 0 but stays in the divisor: sqrt(9/2).
    QTest::newRow("absent 0..0 counts at its middle") << chrom << "A:0:10; D:0:0"
                                                      << "" << true << std::sqrt(9.0 / 2);
    QTest::newRow("switched-off row stays in the divisor") << chrom << "A:0:10; !B:0:8"
                                                           << "" << true << std::sqrt(9.0 / 2);
    // A/B = 4 against a middle of 2 adds 4, and B = 2 at its middle adds 0, while the divisor
    // stays 2.
    QTest::newRow("ratio adds a term, not to the divisor")
        << chrom << "A:0:10; B:0:4"
        << "A/B:0:4" << true << std::sqrt((9.0 + 0.0 + 4.0) / 2);
    QTest::newRow("switched-off ratio adds nothing") << chrom << "A:0:10; B:0:4"
                                                     << "!A/B:0:1" << true << std::sqrt(9.0 / 2);
    // B = 2 fails 5..6, adds no term but stays in the divisor, so ASS is still reported as
    // sqrt(9/2).
    QTest::newRow("one failing row fails the grade") << chrom << "A:0:10; B:5:6"
                                                     << "" << false << std::sqrt(9.0 / 2);
    // The failing ratio adds no term, leaving A's 9 over 1.
    QTest::newRow("failing ratio fails the grade") << chrom << "A:0:10"
                                                   << "A/B:1:2" << false << 3.0;
    QTest::newRow("everything switched off") << chrom << "!A:0:10"
                                             << "!A/B:1:8" << false << 0.0;
    QTest::newRow("nothing demanded") << chrom << ""
                                      << "" << false << 0.0;
    // A/B = 4 against 5 and B/C = 2 against 3 each add 1, over the 2 ratios.
    QTest::newRow("only ratios: root-mean-square of the ratios")
        << chrom << ""
        << "A/B:2:8; B/C:1:5" << true << std::sqrt((1.0 + 1.0) / 2);
    QTest::newRow("only ratios, not matching") << chrom << ""
                                               << "A/B:5:8" << false << 0.0;
    QTest::newRow("empty chromatogram") << ""
                                        << "A:0:10"
                                        << "" << false << 0.0;
}

void TestGradeComparison::deviation()
{
    QFETCH(QString, chrom);
    QFETCH(QString, components);
    QFETCH(QString, ratios);
    QFETCH(bool, matched);
    QFETCH(double, ass);

    GradeVerdict verdict;
    compareGrade(chrom, QStringLiteral("A;B;C;D"), makeGrade(components, ratios), &verdict);
    QCOMPARE(verdict.matched, matched);
    QCOMPARE(verdict.ASS, ass);
}

void TestGradeComparison::demandsLayout()
{
    // Switched-on components first, then switched-on ratios; bounds in order;
    // names trimmed; the average only for components.
    const GradeDemands grade = makeGrade(QStringLiteral(" Metan :10:2; !Etan:0:1; Propan:0:4"),
                                         QStringLiteral(" Metan / Propan :3:1; !Etan/Metan:0:1"));
    InDBTable inDB;
    GradeComparison::fillDemands(grade, inDB);
    QCOMPARE(inDB.count(), 3);

    const InDBRow &metan = inDB.at(0);
    QCOMPARE(metan.Name, QStringLiteral("Metan"));
    QCOMPARE(metan.GostName, QStringLiteral("ГОСТ Metan"));
    QCOMPARE(metan.Min, 2.0);
    QCOMPARE(metan.Max, 10.0);
    QCOMPARE(metan.Average, std::optional<double>(6.0));
    QVERIFY(!metan.Divide);
    QVERIFY(metan.Comp1.isEmpty() && metan.Comp2.isEmpty());
    QVERIFY(!metan.CompYes && !metan.CompInConc && metan.Conc == 0);

    QCOMPARE(inDB.at(1).Name, QStringLiteral("Propan"));

    const InDBRow &ratio = inDB.at(2);
    QVERIFY(ratio.Divide);
    QCOMPARE(ratio.Name, QStringLiteral("Metan/Propan"));
    // A ratio row uses its name as GostName, and without an average averageValue reads 0.
    QCOMPARE(ratio.GostName, ratio.Name);
    QCOMPARE(ratio.Comp1, QStringLiteral("Metan"));
    QCOMPARE(ratio.Comp2, QStringLiteral("Propan"));
    QCOMPARE(ratio.Min, 1.0);
    QCOMPARE(ratio.Max, 3.0);
    QVERIFY(!ratio.Average.has_value());
    QCOMPARE(ratio.averageValue(), 0.0);
}

void TestGradeComparison::nothingToCompare()
{
    // With an empty chromatogram no row gets a verdict, not even a 0..0 one.
    const InDBTable inDB =
        compareGrade({}, QStringLiteral("A;B"),
                     makeGrade(QStringLiteral("A:0:0; B:0:5"), QStringLiteral("A/B:0:5")));
    // Two component rows and one ratio row are still listed, each without a verdict.
    QCOMPARE(inDB.count(), 3);
    for (const InDBRow &row : inDB.rows())
        QVERIFY(!row.CompYes && !row.CompInConc && row.Conc == 0);
}

void TestGradeComparison::textsCutToWidths()
{
    // 200 characters, longer than every width cut below.
    const QString longName(200, QLatin1Char('x'));
    GradeDemands grade;
    grade.components.push_back({longName, longName, 0, 1, false});
    grade.ratios.push_back({longName, QStringLiteral("B"), 0, 1, false});
    InDBTable inDB;
    GradeComparison::fillDemands(grade, inDB);
    // InDB cuts Name and GostName to 129 characters and Comp1 to 64; InMix cuts names to 100 and
    // results cut MixName to 64.
    QCOMPARE(inDB.at(0).Name.size(), 129);
    QCOMPARE(inDB.at(0).GostName.size(), 129);
    QCOMPARE(inDB.at(1).Name.size(), 129);
    QCOMPARE(inDB.at(1).Comp1.size(), 64);
    QCOMPARE(inDB.at(1).Comp2, QStringLiteral("B"));

    InMixTable inMix;
    inMix.append({1, longName, 1.0, false});
    QCOMPARE(inMix.at(0).Name.size(), 100);

    ResultMemoryTable results;
    results.append({0, 7, longName, 0.5, 1});
    results.append({0, 8, QStringLiteral("second"), 0.5, 2});
    QCOMPARE(results.at(0).MixName.size(), 64);
    // append numbers rows from 1 in order, whatever Number it is given, and clear starts the count
    // again.
    QCOMPARE(results.at(0).Number, 1);
    QCOMPARE(results.at(1).Number, 2);
    results.clear();
    results.append({0, 9, QStringLiteral("again"), 0, 1});
    QCOMPARE(results.at(0).Number, 1);
}

void TestGradeComparison::extremeValuesStayFinite()
{
    const double big = std::numeric_limits<double>::max();
    const double inf = std::numeric_limits<double>::infinity();

    // A ratio whose quotient overflows.
    {
        InMixTable inMix;
        inMix.append({1, QStringLiteral("A"), 1e300, false});
        inMix.append({2, QStringLiteral("B"), 1e-300, false});
        GradeDemands grade;
        grade.ratios.push_back({QStringLiteral("A"), QStringLiteral("B"), 0, inf, false});
        InDBTable inDB;
        const GradeVerdict verdict =
            GradeComparison::compare(grade, inMix, MethodNames({"A", "B"}, {}), inDB);
        QVERIFY(std::isfinite(inDB.at(0).Conc));
        QVERIFY(std::isfinite(inDB.at(0).Max));
        QVERIFY(verdict.matched);
        QVERIFY(std::isfinite(verdict.ASS));
    }
    // Bounds at the ends of the double range: the middle and the square overflow.
    {
        InMixTable inMix;
        inMix.append({1, QStringLiteral("A"), big, false});
        GradeDemands grade;
        grade.components.push_back({QStringLiteral("A"), {}, -big, big, false});
        // A second row with an infinite lower bound, a NaN upper bound and its last field set
        // alongside the demand on A.
        grade.components.push_back({QStringLiteral("Z"), {}, -inf, std::nan(""), true});
        InDBTable inDB;
        const GradeVerdict verdict =
            GradeComparison::compare(grade, inMix, MethodNames({"A"}, {}), inDB);
        QVERIFY(verdict.matched);
        QVERIFY(std::isfinite(verdict.ASS));
        // The deviation of A from a middle whose sum overflows must stay finite and still very
        // large.
        QVERIFY(verdict.ASS > 1e307);
        QVERIFY(std::isfinite(inDB.at(0).averageValue()));
    }
}

QTEST_GUILESS_MAIN(TestGradeComparison)
#include "test_gradecomparison.moc"
