// The three reports on a real catalogue, configured by the print functions:
// what the catalogue, result and comparison reports print, their ranges and
// switches, and where the cursors are afterwards.
#include "moduletables.h"
#include "reporterror.h"
#include "reportfixture.h"
#include "reportfonts.h"
#include "reportinspect.h"
#include "reportunits.h"

#include <QRegularExpression>
#include <QTest>

using namespace ReportInspect;
using Component = ReportFixture::Component;
using Ratio = ReportFixture::Ratio;

namespace {

// Lists of texts compare as one line, so a difference shows where it is.
QString joined(const QStringList &texts)
{
    // Empty texts still leave their separators, so {"a", "", "b"} becomes "a||b". A missing or
    // extra text changes the joined string, so a length difference fails the comparison too.
    return texts.join(QLatin1Char('|'));
}

// The texts below the title strip and above the page footer.
QStringList bodyTexts(const PreparedReport &report, int page = -1)
{
    // Matches a text that begins with two digits, a dot, two digits, a dot, four digits and a
    // space. It is static, so it is built once for every call.
    static const QRegularExpression footer(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} "));
    QStringList result;
    // The page argument is passed to texts() unchanged.
    for (const QString &text : texts(report, page)) {
        // Title-strip and footer texts are dropped by prefix, so a body text that happened to
        // begin with "Дата:", "VelmarIdent" or "Каталог: " would be dropped as well. The heading
        // "Определяемые сорта" is dropped only on an exact match.
        if (text.startsWith(u"Дата:") || text.startsWith(u"VelmarIdent")
            || text.startsWith(u"Каталог: ") || text == u"Определяемые сорта"
            || footer.match(text).hasMatch())
            continue;
        // The kept texts stay in their printed order, which is the order the expected lists spell
        // out.
        result << text;
    }
    return result;
}

// Seven header texts. The component data rows below carry six texts, so the header and the rows do
// not line up one to one.
const QStringList ComponentHeader{"№",         "Компонент", "Концентрация", "Минимал.",
                                  "Максимал.", "Группа",    "Выкл."};
// "Соотношение" appears twice because the header prints two cells with that same text.
const QStringList RatioHeader{"№", "Соотношение", "Соотношение", "Минимал.", "Максимал.", "Выкл."};

// The four texts of a grade's title row. The number is the grade's position within the printed
// range, not its record number.
QStringList gradeRow(int number, const QString &name)
{
    return {"№", "Сорт", QString::number(number), name};
}

} // namespace

// Each test runs on its own fixture, which init builds and cleanup destroys.
class TestPrintReports : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any test.
    void initTestCase();
    // Runs before each test and each data row, so no catalogue or cursor state carries over.
    void init();
    void cleanup();

    // Catalogue report.
    void catalogueOfATypeWithoutGrades();
    void catalogueRowsAndNumbering();
    void gradeWithoutComponentsAndComponentsSwitchedOff();
    void gradeRange_data();
    void gradeRange();
    void longDescriptionContinuesOnTheNextPage();
    void currentTypeAndGradeRestoredByKey();

    // Result and comparison reports.
    void resultReportOnePagePerGrade();
    void closestGradeWhateverRowIsSelected();
    void eachResultRowComparesItsOwnGrade();
    void sampleAndConclusionSwitches_data();
    void sampleAndConclusionSwitches();
    void comparisonReportOfTheCurrentGrade();
    void graphOfEachGradeFromTheSnapshot();
    void resultReportPageByPage();

private:
    // Key of the "Бензины" type, set by init and used to add and select grades.
    int m_type = 0;
    std::unique_ptr<ReportFixture> f;
};

// The check fails the whole run at the start if the font is unavailable, instead of letting every
// layout comparison fail.
void TestPrintReports::initTestCase()
{
    // The quick start installs the fonts the reports print with.
    QVERIFY2(ReportFonts::missing({QStringLiteral("Arial")}).isEmpty(),
             "Liberation Sans is not installed (Debian package fonts-liberation2)");
}

void TestPrintReports::init()
{
    f = std::make_unique<ReportFixture>();
    // Adding another type first means "Бензины" is not the only type in the catalogue.
    f->addType(QStringLiteral("Другой тип"));
    // addType returns the new type's key. The second argument is the type description, which
    // prints as "Описание: Описание типа".
    m_type = f->addType(QStringLiteral("Бензины"), QStringLiteral("Описание типа"));
}

void TestPrintReports::cleanup()
{
    // Destroys the fixture after each test so that the next init starts empty.
    f.reset();
}

void TestPrintReports::catalogueOfATypeWithoutGrades()
{
    f->selectType(m_type);
    // With no grades in the type, the 1..3 range selects nothing, and only the type block prints.
    f->printing->Settings.PrintTypeSelect = 2; // "Ручной выбор" of no grades: all (none)
    f->printing->Settings.MixDiapasonStart = 1;
    f->printing->Settings.MixDiapasonEnd = 3;
    // Flag 0 prints the type description, flag 1 the grade descriptions, and flag 2 the component
    // tables, as the later tests show.
    f->printing->Settings.MixDetailBox = {true, true, true};
    const PreparedReport report = f->printing->PrintMixReport();
    // A type without grades still makes one page.
    QCOMPARE(report.pageCount(), 1);
    QCOMPARE(joined(bodyTexts(report)), joined({"Тип", "Бензины", "Описание: Описание типа"}));
    // The title texts are on the page even though bodyTexts leaves them out.
    QVERIFY(find(report, QStringLiteral("VelmarIdent - Идентификация смесей")));
    QVERIFY(find(report, QStringLiteral("Определяемые сорта")));

    // Turning off flag 0 removes only the type description line.
    f->printing->Settings.MixDetailBox = {false, true, true};
    QCOMPARE(joined(bodyTexts(f->printing->PrintMixReport())), joined({"Тип", "Бензины"}));
}

void TestPrintReports::catalogueRowsAndNumbering()
{
    // Each component gives a name, a minimum, a maximum and two flags, printed as "+" in the
    // Группа and Выкл. cells. A ratio gives two names, a minimum and a maximum. Names print with a
    // "ГОСТ " prefix and numbers with a decimal comma, so 0.5 becomes "0,5".
    f->addGrade(m_type, QStringLiteral("А-92"),
                {{"Бензол", 0.5, 100}, {"Арены", 0, 42, true, true}},
                {{"Бензол", "Арены", 0.25, 2}}, QStringLiteral("Описание сорта"));
    // This grade has no ratios and no description.
    f->addGrade(m_type, QStringLiteral("А-95"),
                {{"Толуол", 1e-7, 12.5}, {"Ксилол", 3, 4}, {"Олефины", 0, 18}});
    f->selectType(m_type);
    // 1 prints every grade of the type, whatever the range and cursor are.
    f->printing->Settings.PrintTypeSelect = 1;
    f->printing->Settings.MixDetailBox = {false, true, true};
    const PreparedReport report = f->printing->PrintMixReport();

    QStringList expected{"Тип", "Бензины"};
    expected << gradeRow(1, "А-92") << "Описание: Описание сорта" << ComponentHeader
             << QStringList{"1", "ГОСТ Бензол", "0,5", "100", " ", " "}
             << QStringList{"2", "ГОСТ Арены", "0", "42", "+", "+"} << RatioHeader
             << QStringList{"1", "Бензол / Арены", "0,25", "2", " "};
    // A grade without a description still prints the "Описание: " label when flag 1 is on. A grade
    // without ratios gets no ratio header.
    expected << gradeRow(2, "А-95") << "Описание: " << ComponentHeader
             << QStringList{"1", "ГОСТ Толуол", "1E-7", "12,5", " ", " "}
             << QStringList{"2", "ГОСТ Ксилол", "3", "4", " ", " "}
             << QStringList{"3", "ГОСТ Олефины", "0", "18", " ", " "};
    QCOMPARE(joined(bodyTexts(report)), joined(expected));

    // Positions of the layout inside the margins (left 19.84375 mm = 75 units).
    const Found name = find(report, QStringLiteral("ГОСТ Бензол"));
    // 75 units equal 19.84375 mm × 96 / 25.4, so a unit is 1/96 inch. The name cell starts 47.9
    // units inside the left margin.
    QVERIFY(qAbs(name.item->rect.left() - (75 + 47.9)) < 0.01);
    // QCOMPARE compares doubles with a fuzzy comparison, so 370.1 does not need the tolerance used
    // for the left edge.
    QCOMPARE(name.item->rect.width(), 370.1);
    const Found ratioMin = find(report, QStringLiteral("0,25"));
    // The ratio minimum cell starts 466 units inside the left margin.
    QVERIFY(qAbs(ratioMin.item->rect.left() - (75 + 466)) < 0.01);
}

void TestPrintReports::gradeWithoutComponentsAndComponentsSwitchedOff()
{
    // A grade with no components and no ratios prints only its title row, without the component
    // header.
    f->addGrade(m_type, QStringLiteral("Пустой"));
    f->addGrade(m_type, QStringLiteral("С соотношением"), {{"A", 1, 2}, {"B", 3, 4}},
                {{"A", "B", 0.1, 0.9}});
    f->selectType(m_type);
    f->printing->Settings.PrintTypeSelect = 1;
    // Both description flags are off and the component tables are on.
    f->printing->Settings.MixDetailBox = {false, false, true};
    QStringList expected{"Тип", "Бензины"};
    expected << gradeRow(1, "Пустой") << gradeRow(2, "С соотношением") << ComponentHeader
             << QStringList{"1", "ГОСТ A", "1", "2", " ", " ", "2", "ГОСТ B", "3", "4", " ", " "}
             << RatioHeader << QStringList{"1", "A / B", "0,1", "0,9", " "};
    QCOMPARE(joined(bodyTexts(f->printing->PrintMixReport())), joined(expected));

    // Components switched off: no component header, the ratios still print.
    f->printing->Settings.MixDetailBox = {false, false, false};
    expected = QStringList{"Тип", "Бензины"};
    expected << gradeRow(1, "Пустой") << gradeRow(2, "С соотношением") << RatioHeader
             << QStringList{"1", "A / B", "0,1", "0,9", " "};
    QCOMPARE(joined(bodyTexts(f->printing->PrintMixReport())), joined(expected));
}

void TestPrintReports::gradeRange_data()
{
    // 0 prints the grade under the cursor, 1 prints all grades, and 2 prints the range from start
    // to end.
    QTest::addColumn<int>("select");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    // A record number counted from 1, as passed to setRecNo.
    QTest::addColumn<int>("current"); // record number before printing
    QTest::addColumn<QStringList>("grades");

    // A start above the end still prints the grades between the two bounds, G2..G5.
    QTest::newRow("start 5, end 2") << 2 << 5 << 2 << 1 << QStringList{"G2", "G3", "G4", "G5"};
    // Equal bounds print one grade. The cursor on G6 has no effect in range mode.
    QTest::newRow("both 3") << 2 << 3 << 3 << 6 << QStringList{"G3"};
    // An end equal to the grade count reaches the last grade.
    QTest::newRow("to the last") << 2 << 5 << 6 << 1 << QStringList{"G5", "G6"};
    // In mode 0 the range is ignored, and only the grade at record 4, G4, prints.
    QTest::newRow("only the selected") << 0 << 1 << 1 << 4 << QStringList{"G4"};
    // In mode 1 both the range and the cursor are ignored.
    QTest::newRow("all") << 1 << 1 << 1 << 4 << QStringList{"G1", "G2", "G3", "G4", "G5", "G6"};
}

void TestPrintReports::gradeRange()
{
    QFETCH(int, select);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, current);
    QFETCH(QStringList, grades);

    // Each grade gets a different maximum for component A, so the six grades are not identical.
    for (int i = 1; i <= 6; ++i)
        f->addGrade(m_type, QStringLiteral("G%1").arg(i), {{"A", 0, double(i)}});
    f->selectType(m_type);
    // The cursor is moved before `before` is read, so the final check compares with the record the
    // test actually set.
    MixTable(*f->module).setRecNo(current);
    const int before = f->currentMix();
    f->printing->Settings.PrintTypeSelect = select;
    f->printing->Settings.MixDiapasonStart = start;
    f->printing->Settings.MixDiapasonEnd = end;
    const PreparedReport report = f->printing->PrintMixReport();

    QStringList printed;
    QStringList numbers;
    const QStringList body = bodyTexts(report);
    // Each "Сорт" text is followed by the grade number and then the name, as in gradeRow.
    for (int i = 0; i + 3 < body.size(); ++i) {
        if (body[i] == u"Сорт") {
            numbers << body[i + 1];
            printed << body[i + 2];
        }
    }
    QCOMPARE(joined(printed), joined(grades));
    // Grade numbers run from 1 within the printed range.
    QStringList expectedNumbers;
    // Numbering restarts at 1 even when the range starts at G5.
    for (int i = 1; i <= grades.size(); ++i)
        expectedNumbers << QString::number(i);
    QCOMPARE(numbers, expectedNumbers);
    // Printing walks the grades but puts the grade cursor back where it was.
    QCOMPARE(f->currentMix(), before);
}

void TestPrintReports::longDescriptionContinuesOnTheNextPage()
{
    QString comment;
    // Ninety lines, each ending in a line break, are too tall to fit below the grade header on one
    // page.
    for (int i = 1; i <= 90; ++i)
        comment += QStringLiteral("Строка описания номер %1\n").arg(i);
    f->addGrade(m_type, QStringLiteral("Длинный"), {{"A", 1, 2}}, {}, comment);
    f->selectType(m_type);
    f->printing->Settings.PrintTypeSelect = 1;
    f->printing->Settings.MixDetailBox = {false, true, true};
    const PreparedReport report = f->printing->PrintMixReport();
    QCOMPARE(report.pageCount(), 2);
    // Both pieces carry the whole label plus comment text. Only the lines each piece shows differ.
    const QString text = QStringLiteral("Описание: ") + comment;
    const Found first = find(report, text, 0);
    const Found second = find(report, text, 1);
    QCOMPARE(first.page, 0);
    QCOMPARE(second.page, 1);
    // The description is cut where page 1 ends and continues at the top of page 2.
    const QStringList lines =
        (printedLines(*first.item) + QLatin1Char('\n') + printedLines(*second.item))
            .split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("Описание: Строка описания номер 1"));
    QCOMPARE(lines.last(), QStringLiteral("Строка описания номер 90"));
    QCOMPARE(lines.size(), 90);
    // The component table follows the description onto the second page.
    QCOMPARE(find(report, QStringLiteral("ГОСТ A")).page, 1);
}

void TestPrintReports::currentTypeAndGradeRestoredByKey()
{
    // Duplicating makes types and grades of the same names.
    const int copy = f->addType(QStringLiteral("Бензины"));
    f->addGrade(copy, QStringLiteral("Дубль"), {{"A", 1, 2}});
    f->addGrade(copy, QStringLiteral("Другой"), {{"A", 1, 2}});
    // A second grade named "Дубль" in the copy. Its key is kept to check the restore.
    const int second = f->addGrade(copy, QStringLiteral("Дубль"), {{"A", 1, 2}});
    // A third "Дубль", this time in the other type of the same name.
    f->addGrade(m_type, QStringLiteral("Дубль"), {{"A", 1, 2}});
    f->selectType(copy);
    // Puts the grade cursor on the second "Дубль" of the copy by its key in the "Mix" field.
    QVERIFY(MixTable(*f->module).locate(QStringLiteral("Mix"), second));

    f->printing->Settings.PrintTypeSelect = 2;
    f->printing->Settings.MixDiapasonStart = 1;
    // Printing grades 1..2 moves the cursor over the first "Дубль" and "Другой".
    f->printing->Settings.MixDiapasonEnd = 2;
    f->printing->PrintMixReport();
    // Only a restore by key can pass both checks, because the earlier "Дубль" of the copy and the
    // "Дубль" of m_type share the names.
    QCOMPARE(f->currentTheme(), copy);
    QCOMPARE(f->currentMix(), second);
}

void TestPrintReports::resultReportOnePagePerGrade()
{
    f->addGrade(m_type, QStringLiteral("Первый"), {{"A", 0, 10}});
    f->addGrade(m_type, QStringLiteral("Второй"), {{"A", 2, 6}});
    f->addGrade(m_type, QStringLiteral("Третий"), {{"A", 4, 5}});
    f->selectType(m_type);
    // 4.5 lies inside the range of every one of the three grades.
    f->setChromatogram(QStringLiteral("A=4.5"));
    // The closest grade's record number, from AllMixCompare, is handed to the printing object
    // before it prints.
    f->printing->SetMinAssRecNo(f->module->AllMixCompare());
    f->compareOnScroll();
    // One result row per grade of the type.
    QCOMPARE(f->module->ResultTable().count(), 3);
    // Square brackets in the sample text must reach the page as typed.
    f->module->SetPrintedProbe(QStringLiteral("Проба [1]\r\n"));
    // 1 prints every result row, one grade per page.
    f->printing->Settings.ResultPrintTypeSelect = 1;
    // Only the comparison list is on; the conclusion (flag 2) and operator (flag 3) are off.
    f->printing->Settings.ResultDetailBox = {true, false, false, false};
    const PreparedReport report = f->printing->PrintResultReport();

    QCOMPARE(report.pageCount(), 3);
    const QStringList grades{"Первый", "Второй", "Третий"};
    for (int i = 0; i < 3; ++i) {
        const Found name = find(report, grades[i]);
        QCOMPARE(name.page, i);
        const Found header = find(report, QStringLiteral("Сорт"), i);
        QCOMPARE(header.page, i);
        // On later pages, each grade header sits 8 units below the top margin of 10.00125 mm.
        if (i > 0)
            QCOMPARE(header.item->rect.top(), ReportUnits::fromMm(10.00125) + 8);
    }
    // The first block directly below the file and sample lines.
    const Found sample = find(report, QStringLiteral("Проба [1]"));
    QVERIFY(sample);
    QCOMPARE(sample.page, 0);
    // On the first page, the header sits 8 units below the sample line instead.
    QCOMPARE(find(report, QStringLiteral("Сорт")).item->rect.top(), sample.item->rect.bottom() + 8);
    // "%2.6f" concentration, "%2.7f" deviation.
    QCOMPARE(count(report, QStringLiteral("4,500000")), 3);
    QCOMPARE(count(report, QStringLiteral("0,5000000")), 2);
    QCOMPARE(count(report, QStringLiteral("0,0000000")), 1);
    // No page still shows an unreplaced page-number field.
    QCOMPARE(find(report, QStringLiteral("[PAGE#]")).item, nullptr);
}

void TestPrintReports::closestGradeWhateverRowIsSelected()
{
    f->addGrade(m_type, QStringLiteral("Дальний"), {{"A", 0, 20}});
    // 5 lies inside all three ranges; this one, 4..6, is the narrowest.
    f->addGrade(m_type, QStringLiteral("Ближний"), {{"A", 4, 6}});
    f->addGrade(m_type, QStringLiteral("Средний"), {{"A", 2, 10}});
    f->selectType(m_type);
    f->setChromatogram(QStringLiteral("A=5"));
    f->printing->SetMinAssRecNo(f->module->AllMixCompare());
    f->compareOnScroll();
    // AllMixCompare names "Ближний" as the closest grade.
    QCOMPARE(f->printing->MinAssRecNo(), 2);
    // This selects a result row other than the closest one; the mode 2 printout below shows it is
    // "Средний".
    f->module->SetResultRow(2);
    // The grade under the grade cursor after the row was selected.
    const QString chosen = MixTable(*f->module).asString(QStringLiteral("Name"));
    // 0 prints the closest grade, whichever row is selected.
    f->printing->Settings.ResultPrintTypeSelect = 0;
    const PreparedReport report = f->printing->PrintResultReport();
    QVERIFY(find(report, QStringLiteral("Ближний")));
    QVERIFY(!find(report, QStringLiteral("Дальний")));
    QVERIFY(!find(report, QStringLiteral("Средний")));
    // The selected result row is also unchanged by printing.
    QCOMPARE(f->module->ResultTable().currentIndex(), 2);
    // Printing leaves the operator's grade where it was, not on the grade printed.
    QCOMPARE(MixTable(*f->module).asString(QStringLiteral("Name")), chosen);

    // "Выбранный": the selected row.
    f->printing->Settings.ResultPrintTypeSelect = 2;
    const PreparedReport selected = f->printing->PrintResultReport();
    QVERIFY(find(selected, QStringLiteral("Средний")));
    QVERIFY(!find(selected, QStringLiteral("Ближний")));
}

void TestPrintReports::eachResultRowComparesItsOwnGrade()
{
    f->addGrade(m_type, QStringLiteral("Первый"), {{"A", 0, 10}, {"B", 0, 10}});
    f->addGrade(m_type, QStringLiteral("Второй"), {{"C", 0, 10}});
    f->selectType(m_type);
    // The first grade uses A and B, the second only C, and the chromatogram holds all three.
    f->setChromatogram(QStringLiteral("A=1;B=2;C=3"));
    f->printing->SetMinAssRecNo(f->module->AllMixCompare());
    f->compareOnScroll();
    f->printing->Settings.ResultPrintTypeSelect = 1;
    f->printing->Settings.ResultDetailBox = {true, false, false, false};
    const PreparedReport report = f->printing->PrintResultReport();
    QCOMPARE(report.pageCount(), 2);
    // Each page lists only the components of its own grade, so A is printed once in the whole
    // report.
    QVERIFY(find(report, QStringLiteral("ГОСТ A"), 0).page == 0);
    QVERIFY(find(report, QStringLiteral("ГОСТ B"), 0).page == 0);
    QCOMPARE(find(report, QStringLiteral("ГОСТ C")).page, 1);
    QCOMPARE(count(report, QStringLiteral("ГОСТ A")), 1);

    // The comparison list switched off: the grade lines still print.
    f->printing->Settings.ResultDetailBox = {false, false, false, false};
    const PreparedReport bare = f->printing->PrintResultReport();
    QVERIFY(find(bare, QStringLiteral("Второй")));
    QVERIFY(!find(bare, QStringLiteral("Компонент/Соотношение")));
}

void TestPrintReports::sampleAndConclusionSwitches_data()
{
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("endingOn");
    QTest::addColumn<bool>("operatorOn");
    QTest::addColumn<bool>("sampleLine");

    QTest::newRow("sample and conclusion") << "Резервуар 3\r\n"
                                           << "Соответствует.\r\n"
                                           << true << true << true;
    // A sample of only spaces and line breaks prints no sample line. The conclusion is on but
    // empty.
    QTest::newRow("blank sample") << " \r\n\r\n  \n"
                                  << "" << true << false << false;
    // The conclusion text is set but switched off, so it must not print.
    QTest::newRow("conclusion off") << "Проба\n"
                                    << "Не печатается\n"
                                    << false << false << true;
    // An empty conclusion that is switched on still prints its framed line.
    QTest::newRow("empty conclusion on") << ""
                                         << "" << true << true << false;
}

void TestPrintReports::sampleAndConclusionSwitches()
{
    QFETCH(QString, probe);
    QFETCH(QString, ending);
    QFETCH(bool, endingOn);
    QFETCH(bool, operatorOn);
    QFETCH(bool, sampleLine);

    f->addGrade(m_type, QStringLiteral("Сорт 1"), {{"A", 0, 10}});
    f->selectType(m_type);
    f->setChromatogram(QStringLiteral("A=5"));
    f->printing->SetMinAssRecNo(f->module->AllMixCompare());
    f->module->SetPrintedProbe(probe);
    f->module->SetPrintedEnding(ending);
    f->module->SetPrintedOperator(QStringLiteral("Иванов [И.И.]"));
    // Flags 0 and 1 are on; flag 2 switches the conclusion and flag 3 the operator with the
    // signature line, in both reports.
    f->printing->Settings.ResultDetailBox = {true, true, endingOn, operatorOn};
    f->printing->Settings.CompareCheckBox = {true, true, endingOn, operatorOn};

    // Both reports are checked with the same expectations.
    for (const PreparedReport &report :
         {f->printing->PrintResultReport(), f->printing->PrintCompareReport()}) {
        QCOMPARE(bool(find(report, QStringLiteral("Проба"))), sampleLine);
        QCOMPARE(bool(find(report, QStringLiteral("Заключение"))), endingOn);
        QCOMPARE(bool(find(report, QStringLiteral("Иванов [И.И.]"))), operatorOn);
        // The signature label appears only together with the operator name.
        QCOMPARE(bool(find(report, QStringLiteral("подпись"))), operatorOn);
        if (endingOn) {
            // The conclusion as typed, without the closing line break; an
            // empty conclusion still prints its framed line.
            QString typed = ending;
            // Only a closing CRLF is removed, so "Соответствует.\r\n" is expected as
            // "Соответствует.", and an empty conclusion stays empty.
            typed.chop(ending.endsWith(QLatin1String("\r\n")) ? 2 : 0);
            const Found memo = findNamed(report, QStringLiteral("EndingMemo"));
            QVERIFY(memo);
            QCOMPARE(memo.item->text, typed);
            // Framed on all sides and at least 16 units tall, even when the conclusion is empty.
            QCOMPARE(memo.item->frame.sides, int(ReportFrame::All));
            QVERIFY(memo.item->rect.height() >= 16);
        }
    }
}

void TestPrintReports::comparisonReportOfTheCurrentGrade()
{
    f->addGrade(m_type, QStringLiteral("Первый"), {{"A", 0, 10}});
    // The long name cannot fit on one line of its cell and must wrap.
    const int second = f->addGrade(m_type, QStringLiteral("Второй"),
                                   {{"Очень длинное название компонента, которое не помещается "
                                     "в одну строку ячейки сравнения и переносится на вторую",
                                     0, 10},
                                    {"B", 0, 1}});
    f->selectType(m_type);
    // Only B is measured. A is absent from the chromatogram, and 12.5 lies far above B's range of
    // 0..1.
    f->setChromatogram(QStringLiteral("B=12.5"));
    // CompareOneMix compares the grade under the cursor, so the cursor is put on the second grade
    // first. The deviation it writes is not checked.
    QVERIFY(MixTable(*f->module).locate(QStringLiteral("Mix"), second));
    double deviation = 0;
    f->module->CompareOneMix(deviation);
    // The chromatogram file name, brackets included, must print as set.
    f->chrom->LoadChromFileName = QStringLiteral("проба[7].chr");
    const PreparedReport report = f->printing->PrintCompareReport();

    QVERIFY(find(report, QStringLiteral("проба[7].chr")));
    // The grade name sits 69 units below the top margin.
    QCOMPARE(find(report, QStringLiteral("Второй")).item->rect.top(),
             ReportUnits::fromMm(10.00125) + 69);
    QVERIFY(find(report, QStringLiteral("12,500000")));
    // Printing the comparison leaves the cursor on the compared grade.
    QCOMPARE(f->currentMix(), second);
    // The long name grows its row; the other cells of the row follow it.
    const Found name = find(report, QStringLiteral("ГОСТ Очень длинное название компонента, "
                                                   "которое не помещается в одну строку ячейки "
                                                   "сравнения и переносится на вторую"));
    QVERIFY(name.item->lines.size() >= 2);
    QVERIFY(name.item->rect.height() > 17);
    // A is not in the chromatogram, so its concentration in the long-name row prints as zero with
    // six decimals.
    const Found conc = find(report, QStringLiteral("0,000000"));
    // The concentration cell takes the same height as the wrapped name cell.
    QCOMPARE(conc.item->rect.height(), name.item->rect.height());
}

void TestPrintReports::graphOfEachGradeFromTheSnapshot()
{
    f->addGrade(m_type, QStringLiteral("Первый"), {{"A", 0, 10}, {"B", 1, 3}});
    f->addGrade(m_type, QStringLiteral("Второй"), {{"A", 4, 6}});
    f->selectType(m_type);
    f->setChromatogram(QStringLiteral("A=5;B=2"));
    // The concentration number set here has to reach every graph's data.
    f->module->SetConcNumber(3);
    f->printing->SetMinAssRecNo(f->module->AllMixCompare());
    // The view ranges set here have to reach every graph's data unchanged.
    f->reports->GraphView = GraphRanges{0, 1, 0, 8};
    f->printing->Settings.ResultPrintTypeSelect = 1;
    const PreparedReport report = f->printing->PrintResultReport();

    // One graph per grade, each of its own comparison, drawn when asked for.
    std::vector<const PreparedItem *> pictures;
    // Collects every item named "Picture1" from all pages.
    for (const PreparedPage &page : report.pages)
        for (const PreparedItem &item : page.items)
            if (item.name == QLatin1String("Picture1"))
                pictures.push_back(&item);
    // One graph per grade.
    QCOMPARE(int(pictures.size()), 2);
    QList<QStringList> names;
    for (const PreparedItem *picture : pictures) {
        // The item is 690 by 850 units, and its image has the same size in pixels with 24-bit
        // depth.
        QCOMPARE(picture->rect.size(), QSizeF(690, 850));
        const auto *graph = dynamic_cast<const GraphPicture *>(picture->picture.get());
        QVERIFY(graph);
        QCOMPARE(graph->data().concNumber, 3);
        QCOMPARE(graph->data().view, std::optional<GraphRanges>(GraphRanges{0, 1, 0, 8}));
        QStringList grade;
        for (const GraphPoint &point : graph->data().points)
            grade << point.name;
        names << grade;
        const QImage image = picture->image();
        QCOMPARE(image.size(), QSize(690, 850));
        QCOMPARE(image.depth(), 24);
    }
    // The first graph has the points of A and B, the second only A, so each graph is built from
    // its own grade's comparison.
    QCOMPARE(names, (QList<QStringList>{{"ГОСТ A", "ГОСТ B"}, {"ГОСТ A"}}));
    // The printed image is exactly what the graph renderer draws from that same data.
    QCOMPARE(pictures[0]->image(),
             ConcentrationGraph::reportPicture(
                 static_cast<const GraphPicture &>(*pictures[0]->picture).data()));

    // The comparison report draws the grade compared last; without a grade
    // compared the list and graph stay empty and the picture blank.
    const PreparedReport compare = f->printing->PrintCompareReport();
    const Found picture = findNamed(compare, QStringLiteral("Picture1"));
    QVERIFY(picture);
    QCOMPARE(picture.item->image().size(), QSize(690, 850));
    // After an empty snapshot, the picture holds no drawing and the comparison dataset has no
    // rows.
    f->reports->SetComparisons(ComparisonSnapshot());
    QVERIFY(!f->reports->InMixReport->findObject(QStringLiteral("Picture1"))->picture);
    QCOMPARE(f->reports->frxInDBDataSet.rowCount(), 0);
}

void TestPrintReports::resultReportPageByPage()
{
    // The pages handed over one by one are those of the whole report, with
    // the page count known on the first.
    for (int i = 1; i <= 3; ++i)
        f->addGrade(m_type, QStringLiteral("Сорт %1").arg(i), {{"A", 0, 10}});
    f->selectType(m_type);
    f->setChromatogram(QStringLiteral("A=5"));
    f->printing->SetMinAssRecNo(f->module->AllMixCompare());
    f->printing->Settings.ResultPrintTypeSelect = 1;
    const PreparedReport whole = f->printing->PrintResultReport();
    std::vector<PreparedPage> pages;
    // This overload passes each finished page to the sink and returns the page count.
    const int count = f->printing->PrintResultReport(
        [&pages](PreparedPage &&page) { pages.push_back(std::move(page)); });
    QCOMPARE(count, whole.pageCount());
    QCOMPARE(int(pages.size()), whole.pageCount());
    // Each page handed over matches the page of the whole report in item count and item texts.
    for (std::size_t p = 0; p < pages.size(); ++p) {
        QCOMPARE(pages[p].items.size(), whole.pages[p].items.size());
        for (std::size_t i = 0; i < pages[p].items.size(); ++i)
            QCOMPARE(pages[p].items[i].text, whole.pages[p].items[i].text);
    }

    // A sink that fails ends preparing; the cursors are back.
    const int row = f->module->ResultTable().currentIndex();
    // The sink throws on the first page; the ReportError passes out of PrintResultReport.
    QVERIFY_THROWS_EXCEPTION(ReportError, f->printing->PrintResultReport([](PreparedPage &&) {
        throw ReportError(QStringLiteral("disk full"));
    }));
    // Even after the exception, the result row is back where it was.
    QCOMPARE(f->module->ResultTable().currentIndex(), row);
}

// Generates main for this test class. The moc file is included because Q_OBJECT is declared in
// this .cpp file.
QTEST_MAIN(TestPrintReports)
#include "test_printreports.moc"
