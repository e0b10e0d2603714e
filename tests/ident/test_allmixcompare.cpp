// The identification operations of the database module on a real catalogue:
// comparing all grades of a type, the current grade kept, PositionOnMix and
// the display suspension that the comparisons hold while they run. Every case
// runs on a catalogue file and on a catalogue on a PostgreSQL server.
#include "gradecomparison.h"
#include "insertratio.h"
#include "locatedcatalogue.h"
#include "moduletables.h"
#include "refusededits.h"
#include "scripteddialogs.h"
#include "sqlstatement.h"
#include "storeconnection.h"
#include "tdbmodule.h"

#include <QRandomGenerator>
#include <QTest>

#include <limits>
#include <memory>

namespace {

// One demanded component for addGrade: a name, MinConc and MaxConc bounds, and off, which is
// handed to InsertComponent as the switched-off flag of the row.
struct Component {
    QString name;
    double min;
    double max;
    bool off = false;
};
// A demanded quotient of two of the grade's components, given by component name; addGrade turns
// both names into the keys InsertComponent returned for the same grade.
struct Ratio {
    QString dividend;
    QString divisor;
    double min;
    double max;
    bool off = false;
};

} // namespace

// Every slot runs once per row of initTestCase_data, so each case is checked against both
// catalogue locations; init builds a fresh catalogue and module before each case and cleanup drops
// them after it.
class TestAllMixCompare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void init();
    void cleanup();

    void closestGradeAndCurrentGradeKept();
    void equalDeviationsGoToTheEarlierGrade();
    void noMatch_data();
    void noMatch();
    void hugeDeviationsStillGiveTheClosest();
    void sameResultAsComparingGradeByGrade();
    void compareOneMixCountsSwitchedOffRows();
    void suspensionIsBalanced_data();
    void suspensionIsBalanced();
    void disableControlsCoversTheMemoryTables();
    void positionOnMix();
    void positionOnMixForAGradeNoLongerListed();

private:
    // Creates a grade of the test type with its component and ratio rows and returns the grade's
    // Mix key, which the cases compare with MixNumber and currentMix.
    int addGrade(const QString &name, const std::vector<Component> &components,
                 const std::vector<Ratio> &ratios = {});
    void selectType();
    void setChromatogram(const QString &text, const QStringList &method);
    QStringList resultNames() const;
    // Mix key of the grade current in MixTable, read anew on each call because the comparisons and
    // PositionOnMix move and restore that record.
    int currentMix() const { return MixTable(*m_module).asInt(QStringLiteral("Mix")); }

    // Declared before m_module, but cleanup resets the module explicitly first, so the module is
    // gone before the catalogue it was opened on.
    std::unique_ptr<LocatedCatalogue> m_catalogue;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TDBModule> m_module;
    // Key of the "Бензины" type that every grade made by addGrade belongs to; set in init.
    int m_theme = 0;
};

void TestAllMixCompare::initTestCase_data()
{
    LocatedCatalogue::addLocations();
}

void TestAllMixCompare::init()
{
    // A location that cannot be used here skips the case with the reason given instead of failing
    // it.
    QFETCH_GLOBAL(QString, location);
    if (const QString reason = LocatedCatalogue::unavailable(location); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_catalogue = std::make_unique<LocatedCatalogue>(location);
    m_module = std::make_unique<TDBModule>(m_catalogue->path());
    showRefusedEdits(*m_module, m_dialogs);
    // A second type is inserted first, so the test type is not the only one and selectType has to
    // locate it by key.
    m_module->InsertTheme(QStringLiteral("Другой тип"), {});
    m_theme = m_module->InsertTheme(QStringLiteral("Бензины"), {});
}

void TestAllMixCompare::cleanup()
{
    // The module goes before the catalogue, since it was opened on the catalogue's path.
    m_module.reset();
    m_catalogue.reset();
}

int TestAllMixCompare::addGrade(const QString &name, const std::vector<Component> &components,
                                const std::vector<Ratio> &ratios)
{
    const int mix = m_module->InsertMix(name, {}, m_theme);
    QHash<QString, int> keys;
    // keys maps a component name to its key; a name repeated in one grade keeps only the last key.
    for (const Component &c : components)
        keys[c.name] = m_module->InsertComponent(mix, c.min, c.max, c.name,
                                                 QStringLiteral("ГОСТ ") + c.name, c.off, false);
    // A ratio naming a component missing from the list gets key 0 from keys.value.
    for (const Ratio &r : ratios)
        insertRatio(*m_module, mix, keys.value(r.dividend), keys.value(r.divisor), r.min, r.max,
                    r.off);
    return mix;
}

void TestAllMixCompare::selectType()
{
    // The requery brings the types inserted in init into ThemeTable; locate then makes the test
    // type current, so MixTable lists its grades.
    ThemeTable(*m_module).requery();
    QVERIFY(ThemeTable(*m_module).locate(QStringLiteral("Theme"), m_theme));
}

// "A=8; B=2; g:G=6": components, and groups marked "g:".
void TestAllMixCompare::setChromatogram(const QString &text, const QStringList &method)
{
    std::vector<InMixRow> components;
    std::vector<InMixRow> groups;
    // Each ';' item is name=value with the name trimmed; Number counts from 1 within components
    // and within groups separately. Example: "A=8; B=2; g:G=6" gives A#1, B#2 and group G#1.
    for (const QString &item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QString name = item.section(QLatin1Char('='), 0, 0).trimmed();
        const bool group = name.startsWith(QLatin1String("g:"));
        std::vector<InMixRow> &kind = group ? groups : components;
        kind.push_back({int(kind.size()) + 1, group ? name.mid(2) : name,
                        item.section(QLatin1Char('='), 1).toDouble(), group});
    }
    // Groups are stored after all components, whatever their order in the text.
    components.insert(components.end(), groups.begin(), groups.end());
    ModuleTablesForTests::inMix(*m_module).assign(components);
    // Only component names go into the method; its group list stays empty.
    m_module->SetMethodNames(MethodNames(method, {}));
}

QStringList TestAllMixCompare::resultNames() const
{
    QStringList names;
    // Names in ResultTable order, which is the order of the grade list.
    for (const ResultRow &row : m_module->ResultTable().rows())
        names << row.MixName;
    return names;
}

void TestAllMixCompare::closestGradeAndCurrentGradeKept()
{
    // The name carries blanks at both ends; the result row holds it trimmed.
    const int far = addGrade(QStringLiteral(" Далёкий "), {{"A", 0, 10}, {"B", 0, 8}});
    // A=8 lies outside 9..10, so this grade fails and gets no result row.
    const int failing = addGrade(QStringLiteral("Не тот"), {{"A", 9, 10}});
    // Middles A 8 and B 2 equal the chromatogram, and A/B = 8/2 = 4 is the middle of 2..6, so the
    // deviation is 0.
    const int close =
        addGrade(QStringLiteral("Близкий"), {{"A", 6, 10}, {"B", 1, 3}}, {{"A", "B", 2, 6}});
    selectType();
    setChromatogram(QStringLiteral("A=8; B=2"), {"A", "B"});
    // The failing grade is made current first, so the case can show that AllMixCompare restores it
    // afterwards.
    QVERIFY(MixTable(*m_module).locate(QStringLiteral("Mix"), failing));

    // The return value is the 1-based Number of the closest result row, here the grade with
    // deviation 0.
    QCOMPARE(m_module->AllMixCompare(), 2);

    const auto &results = m_module->ResultTable();
    QCOMPARE(results.count(), 2);
    QCOMPARE(results.at(0).Number, 1);
    QCOMPARE(results.at(0).MixNumber, far);
    QCOMPARE(results.at(0).MixName, QStringLiteral("Далёкий"));
    QCOMPARE(results.at(0).MixNumberDisplay, 1);
    // A=8 against a middle of 5 gives 3 and B=2 against 4 gives 2, so sqrt((9+4)/2).
    QCOMPARE(results.at(0).ASS, std::sqrt((9.0 + 4.0) / 2));
    QCOMPARE(results.at(1).Number, 2);
    QCOMPARE(results.at(1).MixNumber, close);
    // MixNumberDisplay is the grade's position in the grade list; the failing grade at 2 leaves a
    // gap.
    QCOMPARE(results.at(1).MixNumberDisplay, 3);
    QCOMPARE(results.at(1).ASS, 0.0);
    // currentIndex is 0-based, so it points at the closest row, whose Number is 2.
    QCOMPARE(results.currentIndex(), 1);

    // The grade current before stays current, its components shown.
    QCOMPARE(currentMix(), failing);
    // One component row with MinConc 9 is the failing grade's, not the last grade compared.
    QCOMPARE(ComponentTable(*m_module).recordCount(), 1);
    QCOMPARE(ComponentTable(*m_module).asDouble(QStringLiteral("MinConc")), 9.0);
    QVERIFY(DivideTable(*m_module).isEmpty());
    // InDB holds the last grade compared.
    QCOMPARE(m_module->InDB().count(), 3);
    QCOMPARE(m_module->InDB().at(2).Name, QStringLiteral("A/B"));
    QCOMPARE(m_module->InDB().at(2).Conc, 4.0);
}

void TestAllMixCompare::equalDeviationsGoToTheEarlierGrade()
{
    addGrade(QStringLiteral("Первый"), {{"A", 0, 10}});
    addGrade(QStringLiteral("Второй"), {{"A", 0, 12}});
    addGrade(QStringLiteral("Третий"), {{"A", 5, 11}});
    addGrade(QStringLiteral("Четвёртый"), {{"A", 6, 10}});
    selectType();
    setChromatogram(QStringLiteral("A=8"), {"A"});

    // Deviations 3, 2, 0, 0: the third grade, not the fourth.
    QCOMPARE(m_module->AllMixCompare(), 3);
    QCOMPARE(m_module->ResultTable().count(), 4);
    QCOMPARE(m_module->ResultTable().currentIndex(), 2);
}

void TestAllMixCompare::noMatch_data()
{
    QTest::addColumn<QString>("chrom");
    // withGrades false leaves the type with no grades at all.
    QTest::addColumn<bool>("withGrades");
    QTest::newRow("no grade fits") << "A=50" << true;
    QTest::newRow("empty chromatogram") << "" << true;
    QTest::newRow("type without grades") << "A=8" << false;
}

void TestAllMixCompare::noMatch()
{
    QFETCH(QString, chrom);
    QFETCH(bool, withGrades);
    int first = 0;
    if (withGrades) {
        // A=50 is outside both grades' ranges, and an empty chromatogram gives no row a verdict,
        // so neither case yields a match.
        first = addGrade(QStringLiteral("Первый"), {{"A", 0, 10}, {"Z", 0, 0}});
        addGrade(QStringLiteral("Второй"), {{"A", 1, 10}});
    }
    selectType();
    setChromatogram(chrom, {"A", "Z"});
    // Results of an earlier run do not survive.
    ModuleTablesForTests::results(*m_module).append({0, 99, QStringLiteral("старый"), 1, 1});
    ModuleTablesForTests::inDB(*m_module).append({});

    QCOMPARE(m_module->AllMixCompare(), 0);
    QVERIFY(m_module->ResultTable().isEmpty());
    if (withGrades) {
        // The grade current after selectType stays current although every comparison failed.
        QCOMPARE(currentMix(), first);
        QCOMPARE(m_module->InDB().count(), 1); // the last grade's demand, failed
        QVERIFY(!m_module->InDB().at(0).matches());
    } else {
        QVERIFY(MixTable(*m_module).isEmpty());
        // The planted empty row is the one counted.
        QCOMPARE(m_module->InDB().count(), 1); // untouched: no grade was compared
    }
}

void TestAllMixCompare::hugeDeviationsStillGiveTheClosest()
{
    // Middles 5e9 and 2e10 against A=1 give deviations of about 5e9 and 2e10; the first, smaller
    // one is the closest, and its ASS, equal to the deviation for a single row, is far above 1e6.
    addGrade(QStringLiteral("Широкий"), {{"A", 0, 1e10}});
    addGrade(QStringLiteral("Шире"), {{"A", 0, 4e10}});
    selectType();
    setChromatogram(QStringLiteral("A=1"), {"A"});

    QCOMPARE(m_module->AllMixCompare(), 1);
    QCOMPARE(resultNames(), (QStringList{"Широкий", "Шире"}));
    QVERIFY(m_module->ResultTable().at(0).ASS > 1e6);
}

void TestAllMixCompare::sameResultAsComparingGradeByGrade()
{
    // A type of varied grades; the results of AllMixCompare must be those of
    // moving through the grade list and comparing each grade in turn.
    const QStringList pool{"A", "B", "C", "D", "E", "F"};
    // A fixed seed makes the 40 grades the same on every run.
    QRandomGenerator random(20240611);
    for (int g = 0; g < 40; ++g) {
        std::vector<Component> components;
        // Zero to four rows per grade, names drawn from six, so a grade may be empty or name one
        // component twice.
        const int count = random.bounded(0, 5);
        for (int c = 0; c < count; ++c) {
            // About a quarter of each bound is 0, which gives 0..X, X..0 and 0..0 demands as well
            // as reversed ranges.
            const double lo = random.bounded(0, 4) == 0 ? 0.0 : random.bounded(0, 6);
            const double hi = random.bounded(0, 4) == 0 ? 0.0 : random.bounded(0, 12);
            components.push_back(
                {pool[random.bounded(pool.size())], lo, hi, random.bounded(0, 6) == 0});
        }
        std::vector<Ratio> ratios;
        // A ratio is only drawn between the first two rows, so it needs at least two.
        if (components.size() >= 2 && random.bounded(0, 2) == 0)
            ratios.push_back({components[0].name, components[1].name, 0.0 + random.bounded(0, 3),
                              0.0 + random.bounded(0, 8), random.bounded(0, 5) == 0});
        addGrade(QStringLiteral("Сорт %1").arg(g + 1), components, ratios);
    }
    selectType();
    // C appears twice, E is present at 0, D only as a group, and the method lists neither D nor F,
    // so the edge cases of presence all occur.
    setChromatogram(QStringLiteral("A=2; B=5; C=1; C=7; E=0; g:D=3"), {"A", "B", "C", "E"});
    // A grade in the middle of the list is made current, so restoring it after AllMixCompare is a
    // real move back.
    MixTable(*m_module).setRecNo(17);
    const int current = currentMix();

    const int best = m_module->AllMixCompare();
    const std::vector<ResultRow> results = m_module->ResultTable().rows();
    const std::vector<InDBRow> lastInDB = m_module->InDB().rows();
    QCOMPARE(currentMix(), current);

    // The walk, grade by grade.
    std::vector<ResultRow> walked;
    double bestAss = std::numeric_limits<double>::infinity();
    int walkedBest = 0;
    // Reference walk: each grade in turn is made current and compared alone; matches are numbered
    // from 1 with recNo as display number, and a match only becomes the best when its ASS is
    // strictly smaller, the same tie rule AllMixCompare follows.
    for (bool more = MixTable(*m_module).first(); more; more = MixTable(*m_module).next()) {
        double ass = 0;
        if (m_module->CompareOneMix(ass)) {
            walked.push_back({int(walked.size()) + 1, currentMix(),
                              MixTable(*m_module).asString(QStringLiteral("Name")), ass,
                              MixTable(*m_module).recNo()});
            if (ass < bestAss) {
                bestAss = ass;
                walkedBest = int(walked.size());
            }
        }
    }
    QVERIFY(walked.size() > 3); // the data give a fair number of matches
    QCOMPARE(results.size(), walked.size());
    for (std::size_t i = 0; i < walked.size(); ++i) {
        QCOMPARE(results[i].Number, walked[i].Number);
        QCOMPARE(results[i].MixNumber, walked[i].MixNumber);
        QCOMPARE(results[i].MixName, walked[i].MixName);
        QCOMPARE(results[i].MixNumberDisplay, walked[i].MixNumberDisplay);
        QCOMPARE(results[i].ASS, walked[i].ASS);
    }
    QCOMPARE(best, walkedBest);

    // After the walk InDB holds the last grade's rows, which must equal what AllMixCompare left.
    QCOMPARE(lastInDB.size(), m_module->InDB().rows().size());
    for (std::size_t i = 0; i < lastInDB.size(); ++i) {
        const InDBRow &a = lastInDB[i];
        const InDBRow &b = m_module->InDB().at(int(i));
        QCOMPARE(a.Name, b.Name);
        QCOMPARE(a.Conc, b.Conc);
        QCOMPARE(a.CompYes, b.CompYes);
        QCOMPARE(a.CompInConc, b.CompInConc);
    }
}

void TestAllMixCompare::compareOneMixCountsSwitchedOffRows()
{
    // B's row is switched off (off is true).
    const int mix = addGrade(QStringLiteral("Сорт"), {{"A", 0, 10}, {"B", 0, 8, true}});
    selectType();
    setChromatogram(QStringLiteral("A=8; B=100"), {"A", "B"});
    double ass = -1;
    QVERIFY(m_module->CompareOneMix(ass));
    // A=8 against a middle of 5 gives 3; the switched-off B adds no term but still counts in the
    // divisor of 2, and only A's row goes into InDB.
    QCOMPARE(ass, std::sqrt(9.0 / 2));
    QCOMPARE(m_module->InDB().count(), 1);

    // Deleting the switched-off row takes it out of the divisor as well.
    SqlStatement::execute(moduleConnection(*m_module),
                          QStringLiteral("DELETE FROM Components WHERE Mix=:Mix AND Name='B'"),
                          {{QStringLiteral("Mix"), mix}});
    QVERIFY(m_module->CompareOneMix(ass));
    // Without B's row the divisor is 1, so the deviation is sqrt(9/1) = 3.
    QCOMPARE(ass, 3.0);
}

void TestAllMixCompare::suspensionIsBalanced_data()
{
    QTest::addColumn<bool>("all");
    QTest::newRow("CompareOneMix") << false;
    QTest::newRow("AllMixCompare") << true;
}

// Each comparison holds the display of the tables it changes while it runs
// and gives back exactly what it took: the caller's own levels stay, and the
// views are told once, at the end.
void TestAllMixCompare::suspensionIsBalanced()
{
    QFETCH(bool, all);
    addGrade(QStringLiteral("Первый"), {{"A", 0, 10}});
    addGrade(QStringLiteral("Второй"), {{"A", 6, 10}});
    selectType();
    setChromatogram(QStringLiteral("A=8"), {"A"});
    const auto compare = [&] {
        double ass = 0;
        // all chooses between the two comparisons for this data row.
        if (all)
            m_module->AllMixCompare();
        else
            m_module->CompareOneMix(ass);
    };

    bool heldMeanwhile = true;
    // letEventsThrough is emitted while a comparison runs; each emission checks that the three
    // tables are held at that moment.
    connect(m_module.get(), &TDBModule::letEventsThrough, this, [&] {
        heldMeanwhile = heldMeanwhile && m_module->InMix().controlsDisabled()
                        && m_module->ResultTable().controlsDisabled()
                        && ComponentTable(*m_module).controlsDisabled();
    });
    int resultRefreshes = 0;
    // Counts change notifications of the results table, the views being told.
    ModuleTablesForTests::results(*m_module).onChanged = [&] { ++resultRefreshes; };

    // Nothing suspended before: nothing suspended after, the views told.
    compare();
    QVERIFY(!m_module->InMix().controlsDisabled());
    QVERIFY(!m_module->ResultTable().controlsDisabled());
    QVERIFY(!ComponentTable(*m_module).controlsDisabled());
    // One notification after the run, none during it.
    QCOMPARE(resultRefreshes, 1);
    // Only the single-grade comparison is checked for holding during the run.
    if (!all)
        QVERIFY(heldMeanwhile);

    // The caller's two levels survive any number of comparisons.
    ModuleTablesForTests::inMix(*m_module).disableControls();
    ModuleTablesForTests::inMix(*m_module).disableControls();
    ModuleTablesForTests::results(*m_module).disableControls();
    compare();
    compare();
    QVERIFY(m_module->InMix().controlsDisabled());
    QVERIFY(m_module->ResultTable().controlsDisabled());
    // The component table was not held by the caller, so the comparisons release it completely.
    QVERIFY(!ComponentTable(*m_module).controlsDisabled());
    QCOMPARE(resultRefreshes, 1);
    ModuleTablesForTests::inMix(*m_module).enableControls();
    // One release of the two leaves InMix still held, so the levels are counted.
    QVERIFY(m_module->InMix().controlsDisabled());
    ModuleTablesForTests::inMix(*m_module).enableControls();
    ModuleTablesForTests::results(*m_module).enableControls();
    QVERIFY(!m_module->InMix().controlsDisabled());
    // The notification comes only when the caller's last level on the results is released.
    QCOMPARE(resultRefreshes, 2);
}

void TestAllMixCompare::disableControlsCoversTheMemoryTables()
{
    int refreshes = 0;
    ModuleTablesForTests::inMix(*m_module).onChanged = [&] { ++refreshes; };
    // DisableControls of the module also holds the memory tables, so filling InMix during the hold
    // does not notify its views.
    m_module->DisableControls();
    QVERIFY(m_module->ResultTable().controlsDisabled());
    setChromatogram(QStringLiteral("A=1"), {});
    QCOMPARE(refreshes, 0);
    m_module->EnableControls();
    QVERIFY(!m_module->ResultTable().controlsDisabled());
    // Release gives one notification for the change made while held.
    QCOMPARE(refreshes, 1);
}

void TestAllMixCompare::positionOnMix()
{
    const int first = addGrade(QStringLiteral("Первый"), {{"A", 0, 10}});
    const int second = addGrade(QStringLiteral("Второй"), {{"A", 6, 10}});
    selectType();
    setChromatogram(QStringLiteral("A=8"), {"A"});
    QCOMPARE(m_module->AllMixCompare(), 2);
    QCOMPARE(currentMix(), first);

    int compared = 0;
    // With scroll events allowed, moving the current grade emits gradeScrolled, and the handler
    // refills InDB for the new grade.
    m_module->SetAllowScrollEvent(true);
    connect(m_module.get(), &TDBModule::gradeScrolled, this, [&] {
        double ass = 0;
        m_module->CompareOneMix(ass);
        ++compared;
    });

    // The current result row is index 1, the second grade, so PositionOnMix moves there, one
    // scroll is signalled, and InDB shows that grade's minimum of 6.
    QVERIFY(m_module->PositionOnMix()); // the current result row is the closest grade
    QCOMPARE(currentMix(), second);
    QCOMPARE(compared, 1);
    QCOMPARE(m_module->InDB().at(0).Min, 6.0);

    // Result row 0 names the first grade, so the move goes back and InDB shows its minimum of 0.
    m_module->SetResultRow(0);
    QVERIFY(m_module->PositionOnMix());
    QCOMPARE(currentMix(), first);
    QCOMPARE(m_module->InDB().at(0).Min, 0.0);
}

void TestAllMixCompare::positionOnMixForAGradeNoLongerListed()
{
    const int first = addGrade(QStringLiteral("Первый"), {{"A", 0, 10}});
    const int second = addGrade(QStringLiteral("Второй"), {{"A", 6, 10}});
    selectType();
    setChromatogram(QStringLiteral("A=8"), {"A"});
    QCOMPARE(m_module->AllMixCompare(), 2);
    QCOMPARE(m_module->ResultTable().current()->MixNumber, second);

    QVERIFY(MixTable(*m_module).locate(QStringLiteral("Mix"), second));
    // The closest grade is deleted and the first grade becomes current.
    m_module->DeleteMix();
    QCOMPARE(currentMix(), first);
    double ass = 0;
    m_module->CompareOneMix(ass);
    const std::vector<InDBRow> before = m_module->InDB().rows();

    // The current result row still names the deleted grade, so PositionOnMix returns false and
    // leaves the current grade and InDB as they were.
    QVERIFY(!m_module->PositionOnMix());
    QCOMPARE(currentMix(), first);
    QCOMPARE(m_module->InDB().count(), int(before.size()));
    QCOMPARE(m_module->InDB().at(0).Min, before[0].Min);

    // Nothing happens either with no result rows at all.
    ModuleTablesForTests::results(*m_module).clear();
    // With no result rows there is nothing to position on.
    QVERIFY(!m_module->PositionOnMix());
    QCOMPARE(currentMix(), first);
}

QTEST_GUILESS_MAIN(TestAllMixCompare)
#include "test_allmixcompare.moc"
