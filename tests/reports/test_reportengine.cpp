// The band engine on small layouts: ranges, list headers, growing cells, page
// breaks, page numbers from two passes, expressions and formats, the renderer's
// outputs and the graph picture's rotation.
#include "reportblocks.h"
#include "reportdataset.h"
#include "reportengine.h"
#include "reporterror.h"
#include "reportfonts.h"
#include "reportinspect.h"
#include "reportrenderer.h"
#include "reportunits.h"
#include "rotatebitmap.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ReportBlocks;
using namespace ReportInspect;

namespace {

// A dataset over rows held by the test.
class ListDataset : public ReportDataset
{
public:
    // The cursor starts on row 0 when there are rows and at -1 when the list is empty, so a fresh
    // dataset already stands on its first row.
    ListDataset(const QString &alias, QList<QVariantMap> rows)
        : ReportDataset(alias)
        , rows(std::move(rows))
    {
        current = this->rows.isEmpty() ? -1 : 0;
    }
    int rowCount() const override { return int(rows.size()); }
    int currentRow() const override { return current; }
    // Stores the row exactly as given and logs it in moves; value() then reads rows.at(current),
    // so the engine must move only to rows 0..rowCount()-1 before it reads a field.
    void moveTo(int row) override
    {
        current = row;
        moves << row;
    }
    // A field the current row lacks yields an invalid QVariant, the QVariantMap default.
    QVariant value(const QString &field) const override { return rows.at(current).value(field); }

    // Public so tests can swap the rows and move the cursor directly, as the master handlers below
    // do.
    QList<QVariantMap> rows;
    int current = -1;
    // Every moveTo target in call order.
    QList<int> moves;
};

// Builds count rows, each holding one field Name numbered from 1: named(3, "M") gives M1, M2, M3,
// and a count of 0 gives an empty list.
QList<QVariantMap> named(int count, const QString &prefix = QStringLiteral("R"))
{
    QList<QVariantMap> rows;
    for (int i = 1; i <= count; ++i)
        rows << QVariantMap{{QStringLiteral("Name"), prefix + QString::number(i)}};
    return rows;
}

// The margins are 50 left and right and 40 top and bottom; the page-image test traces pixels
// against exactly these numbers.
std::unique_ptr<ReportTemplate> emptyReport()
{
    auto report = std::make_unique<ReportTemplate>();
    report->pageSize = ReportUnits::a4();
    report->margins = QMarginsF(50, 40, 50, 40);
    return report;
}

// A band of one value cell printing the text over the dataset.
std::unique_ptr<ReportBand> rowBand(ReportDataset *dataset, const QString &text, double height = 16)
{
    // The cell starts at the band's origin and is 300 units wide with the band's height, so a
    // one-line text keeps that height unless the cell is set to grow.
    auto result = band(height, dataset);
    result->addCell(value(0, 0, 300, height, text));
    return result;
}

// Ends in "; " so that LongText + LongText reads as one long run of space-separated words that
// must wrap in a 200-wide cell.
const QString LongText = QStringLiteral(
    "Бензин неэтилированный, получаемый смешением компонентов каталитического риформинга, "
    "изомеризации и алкилирования с добавлением присадок; ");

} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void ranges_data();
    void ranges();
    void currentRangeStartsWhereTheCursorWasInBothPasses();
    void handlersRunAfterTheMoveAndBeforeTheBand();
    void headerOnlyBeforeTheFirstRowOfEachList();
    void lineNumbersRestartForEveryList();
    void headerKeepsWithItsFirstRow();
    void cellsGrowWithTheirText();
    void bandThatDoesNotFitGoesToTheNextPage();
    void splittableBandContinuesOnTheNextPage();
    void textLongerThanAPageIsNotCut();
    void everyRowAfterTheFirstOnANewPage();
    void pageFooterAndPageNumbersFromTwoPasses();
    void titleOnlyOnTheFirstPage();
    void userTextPrintsAsTyped();
    void expressions();
    void formats_data();
    void formats();
    void missingFontsAreNamed();
    void pdfHasEmbeddedFontsAndFailsCleanly();
    void pageImageDrawsThePreparedPage();
    void rotationCornerMapping();
};

// Stops the run early, because every width and line break checked below depends on the face that
// "Arial" resolves to.
void TestReportEngine::initTestCase()
{
    // The quick start installs the fonts the reports print with.
    QVERIFY2(ReportFonts::missing({QStringLiteral("Arial")}).isEmpty(),
             "Liberation Sans is not installed (Debian package fonts-liberation2)");
}

// The ints stand for enum choices, mapped in ranges(); current is the zero-based cursor before
// prepare. "two from current" starts on index 1 (R2) and takes 2 rows, giving R2, R3; "count stops
// at the last row" starts on index 3 (R4) and asks for 9 rows, but only R4 and R5 remain; "none"
// asks for a count of 0.
void TestReportEngine::ranges_data()
{
    QTest::addColumn<int>("begin"); // 0 first, 1 current
    QTest::addColumn<int>("end");   // 0 last, 1 current, 2 count
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("printed");

    const QStringList all{"R1", "R2", "R3", "R4", "R5"};
    QTest::newRow("first to last") << 0 << 0 << 0 << 2 << all;
    QTest::newRow("current only") << 1 << 1 << 0 << 2 << QStringList{"R3"};
    QTest::newRow("current to last") << 1 << 0 << 0 << 3 << QStringList{"R4", "R5"};
    QTest::newRow("two from current") << 1 << 2 << 2 << 1 << QStringList{"R2", "R3"};
    QTest::newRow("count stops at the last row") << 1 << 2 << 9 << 3 << QStringList{"R4", "R5"};
    QTest::newRow("none") << 0 << 2 << 0 << 2 << QStringList{};
}

void TestReportEngine::ranges()
{
    QFETCH(int, begin);
    QFETCH(int, end);
    QFETCH(int, count);
    QFETCH(int, current);
    QFETCH(QStringList, printed);

    ListDataset rows(QStringLiteral("Rows"), named(5));
    rows.current = current;
    // 0 maps to Last, 1 to Current and anything else to Count; the count only matters for Count.
    rows.setRange(begin ? ReportDataset::RangeBegin::Current : ReportDataset::RangeBegin::First,
                  end == 0   ? ReportDataset::RangeEnd::Last
                  : end == 1 ? ReportDataset::RangeEnd::Current
                             : ReportDataset::RangeEnd::Count,
                  count);
    auto report = emptyReport();
    report->addBand(rowBand(&rows, QStringLiteral("[Rows.\"Name\"]")));
    // texts() lists every printed text in page and band order, so the comparison checks both which
    // rows print and their order.
    const PreparedReport prepared = ReportEngine().prepare(*report);
    QCOMPARE(texts(prepared), printed);
}

void TestReportEngine::currentRangeStartsWhereTheCursorWasInBothPasses()
{
    // The first pass leaves the cursor at the end of the range; the second
    // pass still starts where the cursor was.
    ListDataset rows(QStringLiteral("Rows"), named(6));
    // The cursor stands on R2 (index 1), and the range of three covers indices 1, 2 and 3.
    rows.current = 1;
    rows.setRange(ReportDataset::RangeBegin::Current, ReportDataset::RangeEnd::Count, 3);
    auto report = emptyReport();
    report->addBand(rowBand(&rows, QStringLiteral("[Rows.\"Name\"]")));
    const PreparedReport prepared = ReportEngine().prepare(*report);
    QCOMPARE(texts(prepared), (QStringList{"R2", "R3", "R4"}));
    // The engine leaves the cursor on the last row of the range (index 3, R4) and does not restore
    // it afterwards.
    QCOMPARE(rows.current, 3);
}

void TestReportEngine::handlersRunAfterTheMoveAndBeforeTheBand()
{
    ListDataset rows(QStringLiteral("Rows"), named(3));
    QStringList seen;
    QString handled; // set by the handler, printed by the band
    // These handlers only record where the cursor stands when they run; the report they must feed
    // does not exist yet.
    rows.OnFirst = [&] {
        seen << QStringLiteral("first@%1").arg(rows.current);
        handled = QStringLiteral("h%1").arg(rows.current);
    };
    rows.OnNext = [&] {
        seen << QStringLiteral("next@%1").arg(rows.current);
        handled = QStringLiteral("h%1").arg(rows.current);
    };
    auto report = emptyReport();
    report->addBand(rowBand(&rows, QStringLiteral("[Rows.\"Name\"] [Handled]")));
    // Each handler is wrapped, with the old one captured by value, so it also copies handled into
    // the report's Handled variable before the band reads it; "R1 h0" shows the handler saw the
    // cursor already on row 0.
    rows.OnFirst = [&, first = rows.OnFirst] {
        first();
        report->variables[QStringLiteral("Handled")] = handled;
    };
    rows.OnNext = [&, next = rows.OnNext] {
        next();
        report->variables[QStringLiteral("Handled")] = handled;
    };
    const PreparedReport prepared = ReportEngine().prepare(*report);
    QCOMPARE(texts(prepared), (QStringList{"R1 h0", "R2 h1", "R3 h2"}));
    // Two passes, each: first, next, next.
    QCOMPARE(seen, (QStringList{"first@0", "next@1", "next@2", "first@0", "next@1", "next@2"}));
}

void TestReportEngine::headerOnlyBeforeTheFirstRowOfEachList()
{
    ListDataset masters(QStringLiteral("M"), named(3, QStringLiteral("M")));
    // Master 1 has two details, master 2 none, master 3 one.
    const QList<QList<QVariantMap>> perMaster{
        named(2, QStringLiteral("a")), {}, named(1, QStringLiteral("c"))};
    ListDataset details(QStringLiteral("D"), {});
    // Both handlers reload the detail rows for the master the cursor now stands on and put the
    // detail cursor back on its first row, or at -1 when there are none.
    masters.OnFirst = masters.OnNext = [&] {
        details.rows = perMaster.at(masters.current);
        details.current = details.rows.isEmpty() ? -1 : 0;
    };
    auto report = emptyReport();
    ReportBand &master = report->addBand(rowBand(&masters, QStringLiteral("[M.\"Name\"]")));
    ReportBand &detail = master.addDetail(rowBand(&details, QStringLiteral("[D.\"Name\"]")));
    // Header and footer have no dataset, so each prints once around a detail list; M2 has no
    // details and gets neither, as the expected list shows.
    detail.header = rowBand(nullptr, QStringLiteral("HEADER"));
    detail.footer = rowBand(nullptr, QStringLiteral("FOOTER"));
    const PreparedReport prepared = ReportEngine().prepare(*report);
    QCOMPARE(texts(prepared), (QStringList{"M1", "HEADER", "a1", "a2", "FOOTER", "M2", "M3",
                                           "HEADER", "c1", "FOOTER"}));
}

void TestReportEngine::lineNumbersRestartForEveryList()
{
    ListDataset masters(QStringLiteral("M"), named(2, QStringLiteral("M")));
    ListDataset details(QStringLiteral("D"), named(3, QStringLiteral("d")));
    // Rewinds the shared detail rows for each master, so each master prints d1..d3 again.
    masters.OnFirst = masters.OnNext = [&] { details.current = 0; };
    auto report = emptyReport();
    ReportBand &master = report->addBand(rowBand(&masters, QStringLiteral("[Line]. [M.\"Name\"]")));
    master.addDetail(rowBand(&details, QStringLiteral("[Line]) [D.\"Name\"]")));
    const PreparedReport prepared = ReportEngine().prepare(*report);
    // [Line] counts within its own list: the masters number 1 and 2, while the details restart at
    // 1 under each master.
    QCOMPARE(texts(prepared),
             (QStringList{"1. M1", "1) d1", "2) d2", "3) d3", "2. M2", "1) d1", "2) d2", "3) d3"}));
}

void TestReportEngine::headerKeepsWithItsFirstRow()
{
    // Fill the page so that the header fits but its first row does not.
    auto report = emptyReport();
    // The printable height between the top and bottom margins.
    const double body =
        report->pageSize.height() - report->margins.top() - report->margins.bottom();
    // Leaves 20 units free: the 16-high header would fit but header and R1 together need 32, so
    // the header moves to page 1 with R1.
    report->addBand(rowBand(nullptr, QStringLiteral("FILLER"), body - 20));
    ListDataset rows(QStringLiteral("Rows"), named(2));
    ReportBand &list = report->addBand(rowBand(&rows, QStringLiteral("[Rows.\"Name\"]")));
    list.header = rowBand(nullptr, QStringLiteral("HEADER"));
    const PreparedReport prepared = ReportEngine().prepare(*report);
    QCOMPARE(prepared.pageCount(), 2);
    QCOMPARE(texts(prepared, 0), QStringList{"FILLER"});
    QCOMPARE(texts(prepared, 1), (QStringList{"HEADER", "R1", "R2"}));
}

void TestReportEngine::cellsGrowWithTheirText()
{
    auto report = emptyReport();
    // A stretching band whose label and text both grow and follow the band's height, so the label
    // ends as tall as the wrapped text.
    auto growing = band(16);
    growing->stretch = true;
    ReportCell &label = growing->addCell(header(0, 0, 100, 16, QStringLiteral("LABEL")));
    label.grow = label.growToBand = true;
    ReportCell &text = growing->addCell(value(100, 0, 200, 16, LongText + LongText));
    text.grow = text.growToBand = true;
    report->addBand(std::move(growing));
    report->addBand(rowBand(nullptr, QStringLiteral("SHORT")));
    report->addBand(rowBand(nullptr, QStringLiteral("AFTER")));
    const PreparedReport prepared = ReportEngine().prepare(*report);

    const Found grown = find(prepared, LongText + LongText);
    const Found labelCell = find(prepared, QStringLiteral("LABEL"));
    // More than three lines shows the 200-wide cell wrapped the doubled text.
    QVERIFY(grown.item->lines.size() > 3);
    // The cell holds all its lines, the label follows the band's height.
    QVERIFY(grown.item->rect.height() > 16 * 3);
    QCOMPARE(labelCell.item->rect.height(), grown.item->rect.height());
    // Spaces may fall at line breaks, so only the non-space characters are compared; equality
    // shows no word was lost while wrapping.
    QCOMPARE(printedLines(*grown.item).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')),
             QString(LongText + LongText).remove(QLatin1Char(' ')));
    // A one-line text keeps its 16 units; the next band starts below it.
    const Found shortCell = find(prepared, QStringLiteral("SHORT"));
    QCOMPARE(shortCell.item->rect.height(), 16.0);
    // Bands stack with no gap: each band's top equals the bottom of the one before.
    QCOMPARE(shortCell.item->rect.top(), grown.item->rect.bottom());
    QCOMPARE(find(prepared, QStringLiteral("AFTER")).item->rect.top(),
             shortCell.item->rect.bottom());
    // A cell that does not grow prints only the lines that fit.
    auto fixed = emptyReport();
    fixed->addBand(rowBand(nullptr, LongText + LongText));
    const PreparedReport cut = ReportEngine().prepare(*fixed);
    QCOMPARE(find(cut, LongText + LongText).item->lines.size(), std::size_t(1));
}

void TestReportEngine::bandThatDoesNotFitGoesToTheNextPage()
{
    auto report = emptyReport();
    // Two 600-high bands do not fit one printable height, so the second starts at the top margin
    // of the next page (index 1).
    report->addBand(rowBand(nullptr, QStringLiteral("FIRST"), 600));
    report->addBand(rowBand(nullptr, QStringLiteral("SECOND"), 600));
    const PreparedReport prepared = ReportEngine().prepare(*report);
    QCOMPARE(prepared.pageCount(), 2);
    const Found second = find(prepared, QStringLiteral("SECOND"));
    QCOMPARE(second.page, 1);
    QCOMPARE(second.item->rect.top(), report->margins.top());
}

void TestReportEngine::splittableBandContinuesOnTheNextPage()
{
    auto report = emptyReport();
    const double body =
        report->pageSize.height() - report->margins.top() - report->margins.bottom();
    // Leaves 100 units free for the description band.
    report->addBand(rowBand(nullptr, QStringLiteral("FILLER"), body - 100));
    QString text;
    for (int i = 1; i <= 20; ++i)
        text += QStringLiteral("Строка %1\n").arg(i);
    auto description = band(16);
    description->stretch = true;
    description->allowSplit = true;
    // grow is set on the returned cell, and literal on cells.back(), which is that same cell.
    description->addCell(value(0, 0, 300, 16, text)).grow = true;
    description->cells.back().literal = true;
    report->addBand(std::move(description));
    report->addBand(rowBand(nullptr, QStringLiteral("AFTER")));

    const PreparedReport prepared = ReportEngine().prepare(*report);
    QCOMPARE(prepared.pageCount(), 2);
    // The third argument limits the search to that page; chopped(1) drops the trailing newline
    // from the text being searched for.
    const Found here = find(prepared, text.chopped(1), 0);
    const Found there = find(prepared, text.chopped(1), 1);
    QCOMPARE(here.page, 0);
    QCOMPARE(there.page, 1);
    const QStringList first = printedLines(*here.item).split(QLatin1Char('\n'));
    const QStringList rest = printedLines(*there.item).split(QLatin1Char('\n'));
    QVERIFY(first.size() >= 4);
    // The two pieces together hold all 20 lines, and rest starting at line first.size()+1 shows
    // none is repeated or skipped.
    QCOMPARE(first.size() + rest.size(), 20);
    QCOMPARE(first.first(), QStringLiteral("Строка 1"));
    QCOMPARE(rest.first(), QStringLiteral("Строка %1").arg(first.size() + 1));
    QCOMPARE(rest.last(), QStringLiteral("Строка 20"));
    QVERIFY(here.item->rect.bottom() <= report->pageSize.height() - report->margins.bottom());
    QCOMPARE(find(prepared, QStringLiteral("AFTER")).page, 1);

    // Not splittable: the whole band moves.
    report->bands[1]->allowSplit = false;
    const PreparedReport moved = ReportEngine().prepare(*report);
    QCOMPARE(find(moved, text.chopped(1)).page, 1);
    QCOMPARE(count(moved, text.chopped(1)), 1);
}

void TestReportEngine::textLongerThanAPageIsNotCut()
{
    // A band that may not split but is taller than a page still prints all
    // its lines, over as many pages as it needs, each piece inside its page.
    QString text;
    // 200 literal lines, far taller than one page; the band does not allow splitting.
    for (int i = 1; i <= 200; ++i)
        text += QStringLiteral("Заключение, строка %1\n").arg(i);
    auto report = emptyReport();
    report->pageFooter = pageFooter(report->usableWidth());
    auto conclusion = band(16);
    conclusion->stretch = true;
    ReportCell &memo = conclusion->addCell(value(0, 0, 300, 16, text));
    memo.grow = memo.literal = true;
    report->addBand(std::move(conclusion));
    const PreparedReport prepared = ReportEngine().prepare(*report);
    QCOMPARE(prepared.pageCount(), 4);
    QStringList lines;
    for (int page = 0; page < prepared.pageCount(); ++page) {
        const Found piece = find(prepared, text.chopped(1), page);
        QCOMPARE(piece.page, page);
        QVERIFY(piece.item->rect.bottom()
                <= report->pageSize.height() - report->margins.bottom() - 16 + 0.01);
        lines << printedLines(*piece.item).split(QLatin1Char('\n'));
    }
    QCOMPARE(lines.size(), 200);
    QCOMPARE(lines.last(), QStringLiteral("Заключение, строка 200"));
}

void TestReportEngine::everyRowAfterTheFirstOnANewPage()
{
    auto report = emptyReport();
    report->addBand(rowBand(nullptr, QStringLiteral("TOP")));
    ListDataset rows(QStringLiteral("Rows"), named(3));
    // R1 prints on the same page as TOP; each later row starts its own page.
    report->addBand(rowBand(&rows, QStringLiteral("[Rows.\"Name\"]"))).startNewPageAfterFirst =
        true;
    const PreparedReport prepared = ReportEngine().prepare(*report);
    QCOMPARE(prepared.pageCount(), 3);
    QCOMPARE(texts(prepared, 0), (QStringList{"TOP", "R1"}));
    QCOMPARE(texts(prepared, 1), QStringList{"R2"});
    QCOMPARE(texts(prepared, 2), QStringList{"R3"});
}

void TestReportEngine::pageFooterAndPageNumbersFromTwoPasses()
{
    auto report = emptyReport();
    report->pageFooter = pageFooter(report->usableWidth());
    ListDataset rows(QStringLiteral("Rows"), named(3));
    report->addBand(rowBand(&rows, QStringLiteral("[Rows.\"Name\"]"), 500));
    const QDateTime at(QDate(2024, 3, 5), QTime(7, 8, 9));
    // The moment passed to prepare is the one printed in the footer, so the expected text does not
    // depend on the clock.
    const PreparedReport prepared = ReportEngine().prepare(*report, at);
    QCOMPARE(prepared.pageCount(), 2);
    for (int page = 0; page < 2; ++page) {
        // The page number is 1-based, and the total of 2 is only known after the first pass has
        // laid out every page.
        const QString footer =
            QStringLiteral("05.03.2024    07:08:09              %1/2").arg(page + 1);
        const Found found = find(prepared, footer, page);
        QCOMPARE(found.page, page);
        // At the bottom of the page, above the bottom margin.
        QCOMPARE(found.item->rect.bottom(), report->pageSize.height() - report->margins.bottom());
    }
    // The footer's space is kept free: two 500-high rows fit one page, the
    // third does not.
    QCOMPARE(texts(prepared, 0).mid(0, 2), (QStringList{"R1", "R2"}));
}

void TestReportEngine::titleOnlyOnTheFirstPage()
{
    auto report = emptyReport();
    // A 54-high title; A starts right below it, at the top margin plus 54.
    report->title = band(54);
    addTitleStrip(*report->title);
    // A, at 1000 high, fills the first page, so B goes to a second page, and the count of 1 shows
    // the title is not repeated there.
    report->addBand(rowBand(nullptr, QStringLiteral("A"), 1000));
    report->addBand(rowBand(nullptr, QStringLiteral("B"), 100));
    const PreparedReport prepared = ReportEngine().prepare(*report);
    QCOMPARE(prepared.pageCount(), 2);
    QCOMPARE(count(prepared, QStringLiteral("VelmarIdent - Идентификация смесей")), 1);
    const Found a = find(prepared, QStringLiteral("A"));
    QCOMPARE(a.item->rect.top(), report->margins.top() + 54);
    // The program's name is as wide as its text.
    const Found name = find(prepared, QStringLiteral("VelmarIdent - Идентификация смесей"));
    // The name's cell is sized to its own text, between 350 and 440 units wide and on one line.
    QVERIFY(name.item->rect.width() > 350 && name.item->rect.width() < 440);
    QCOMPARE(name.item->lines.size(), std::size_t(1));
}

void TestReportEngine::userTextPrintsAsTyped()
{
    auto report = emptyReport();
    // The variable's value holds bracket expressions; they print as typed and are not expanded a
    // second time.
    report->variables.insert(QStringLiteral("Operator"), QStringLiteral("[PAGE#] [Line]"));
    report->addBand(rowBand(nullptr, QStringLiteral("Оператор: [Operator]")));
    // A literal cell prints its brackets unexpanded, and its trailing newline does not show in the
    // printed text.
    ReportCell &memo = report->addBand(rowBand(nullptr, QString())).cells.back();
    memo.literal = true;
    memo.text = QStringLiteral("[DATE] [Rows.\"Name\"]\n");
    const PreparedReport prepared = ReportEngine().prepare(*report);
    QCOMPARE(texts(prepared), (QStringList{"Оператор: [PAGE#] [Line]", "[DATE] [Rows.\"Name\"]"}));
}

void TestReportEngine::expressions()
{
    ListDataset rows(QStringLiteral("Смеси"), named(1));
    ListDataset empty(QStringLiteral("Пусто"), {});
    auto report = emptyReport();
    // The band has no dataset, so the two datasets are named to the report so that expressions can
    // find them by alias.
    report->datasets = {&rows, &empty};
    report->variables.insert(QStringLiteral("ChromFileName"), QStringLiteral("a.chr"));
    report->addBand(rowBand(
        nullptr, QStringLiteral("[Смеси.\"Name\"]|[Пусто.\"Name\"]|[ChromFileName]|[Unknown]|["
                                "Date] [Time]|[TOTALPAGES]|[")));
    const PreparedReport prepared =
        ReportEngine().prepare(*report, QDateTime(QDate(2025, 12, 31), QTime(23, 59, 1)));
    QCOMPARE(texts(prepared), QStringList{"R1||a.chr|[Unknown]|31.12.2025 23:59:01|1|["});
}

void TestReportEngine::formats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("printed");

    // Numbers print with a decimal comma; %g writes very small values with an E exponent and whole
    // values with no fraction.
    QTest::newRow("%g half") << "%g" << QVariant(0.5) << "0,5";
    QTest::newRow("%g hundred") << "%g" << QVariant(100.0) << "100";
    QTest::newRow("%g small") << "%g" << QVariant(0.0000015) << "1,5E-6";
    QTest::newRow("%g integer column") << "%g" << QVariant(7) << "7";
    QTest::newRow("%2.7f") << "%2.7f" << QVariant(0.18027756377) << "0,1802776";
    QTest::newRow("%2.7f zero") << "%2.7f" << QVariant(0.0) << "0,0000000";
    QTest::newRow("%2.6f") << "%2.6f" << QVariant(12.5) << "12,500000";
    QTest::newRow("%2.6f negative") << "%2.6f" << QVariant(-3.25) << "-3,250000";
    // After "b:" comes the false text, a comma, then the true text; the integer 1 counts as true.
    QTest::newRow("blank-plus false") << "b: ,+" << QVariant(false) << " ";
    QTest::newRow("blank-plus true") << "b: ,+" << QVariant(true) << "+";
    QTest::newRow("blank-plus integer 1") << "b: ,+" << QVariant(1) << "+";
    QTest::newRow("minus-plus false") << "b:- ,+" << QVariant(false) << "- ";
    QTest::newRow("minus-plus true") << "b:- ,+" << QVariant(true) << "+";
}

void TestReportEngine::formats()
{
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(QString, printed);

    ListDataset rows(QStringLiteral("D"), {QVariantMap{{QStringLiteral("V"), value}}});
    auto report = emptyReport();
    ReportCell &cell = report->addBand(rowBand(&rows, QStringLiteral("[D.\"V\"]"))).cells.back();
    // A leading "b:" selects a boolean format built from the rest of the string; anything else is
    // a number format.
    cell.format = format.startsWith(QLatin1String("b:")) ? DisplayFormat::boolean(format.mid(2))
                                                         : DisplayFormat::number(format);
    const PreparedReport prepared = ReportEngine().prepare(*report);
    QCOMPARE(texts(prepared), QStringList{printed});
}

void TestReportEngine::missingFontsAreNamed()
{
    // Both names resolve to some installed face, so neither is reported as missing.
    QCOMPARE(ReportFonts::resolve(QStringLiteral("Arial")).isEmpty(), false);
    QCOMPARE(ReportFonts::resolve(QStringLiteral("Microsoft Sans Serif")).isEmpty(), false);
    const QStringList missing =
        ReportFonts::missing({QStringLiteral("Arial"), QStringLiteral("Nonexistent Grotesk")});
    QCOMPARE(missing, QStringList{"Nonexistent Grotesk"});

    auto report = emptyReport();
    ReportCell &cell = report->addBand(rowBand(nullptr, QStringLiteral("x"))).cells.back();
    cell.style.font.family = QStringLiteral("Nonexistent Grotesk");
    // prepare must refuse a cell whose font cannot be resolved, and the error message must name
    // the font.
    try {
        ReportEngine().prepare(*report);
        QFAIL("a report with a missing font was prepared");
    } catch (const ReportError &error) {
        QVERIFY2(error.message().contains(QLatin1String("Nonexistent Grotesk")),
                 qPrintable(error.message()));
    }
}

void TestReportEngine::pdfHasEmbeddedFontsAndFailsCleanly()
{
    auto report = emptyReport();
    report->addBand(rowBand(nullptr, QStringLiteral("Проверка PDF")));
    const PreparedReport prepared = ReportEngine().prepare(*report);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    // The file must start with the PDF header, embed a TrueType font file (the /FontFile2 key) and
    // carry the font's name.
    ReportRenderer::writePdf(prepared, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    QVERIFY(pdf.startsWith("%PDF-"));
    QVERIFY(pdf.contains("/FontFile2"));
    QVERIFY(pdf.contains("LiberationSans"));
    file.close();

    // Into a folder that does not exist: an error, and no file.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/out.pdf"));
    // Writing into folders that do not exist throws ReportError and leaves no file behind.
    QVERIFY_THROWS_EXCEPTION(ReportError, ReportRenderer::writePdf(prepared, missing));
    QVERIFY(!QFile::exists(missing));
}

void TestReportEngine::pageImageDrawsThePreparedPage()
{
    auto report = emptyReport();
    ReportCell &cell = report->addBand(rowBand(nullptr, QStringLiteral("X"))).cells.back();
    cell.style.fill = QColor(0, 0, 255);
    const PreparedReport prepared = ReportEngine().prepare(*report);
    // At 48 dpi a pixel covers two units, so the A4 page comes out 397 by 562 pixels.
    const QImage image = ReportRenderer::pageImage(prepared.pages.front(), 48);
    QCOMPARE(image.size(), QSize(397, 562));
    // The cell's fill, at half the units (48 dpi), inside the cell.
    QCOMPARE(QColor(image.pixel(int((50 + 250) / 2), int((40 + 12) / 2))), QColor(0, 0, 255));
    QCOMPARE(QColor(image.pixel(10, 10)), QColor(Qt::white));
}

void TestReportEngine::rotationCornerMapping()
{
    // A distinct colour in each corner shows where each corner lands after the turn.
    QImage snapshot(850, 690, QImage::Format_RGB32);
    snapshot.fill(Qt::white);
    snapshot.setPixel(0, 0, qRgb(255, 0, 0));
    snapshot.setPixel(849, 689, qRgb(0, 0, 255));
    snapshot.setPixel(0, 689, qRgb(0, 255, 0));  // bottom-left
    snapshot.setPixel(849, 0, qRgb(10, 20, 30)); // top-right
    // Works in place: the 850x690 image becomes 690x850 in 24-bit BGR. Top-left moves to
    // top-right, bottom-left to top-left, and bottom-right to bottom-left, a clockwise quarter
    // turn mapping (x, y) to (689 - y, x).
    RotateBitmap(snapshot);
    QCOMPARE(snapshot.size(), QSize(690, 850));
    QCOMPARE(snapshot.format(), QImage::Format_BGR888);
    QCOMPARE(snapshot.depth(), 24);
    QCOMPARE(snapshot.pixel(689, 0), qRgb(255, 0, 0));
    QCOMPARE(snapshot.pixel(0, 849), qRgb(0, 0, 255));
    QCOMPARE(snapshot.pixel(0, 0), qRgb(0, 255, 0));
    QCOMPARE(snapshot.pixel(689, 849), qRgb(10, 20, 30));
    QCOMPARE(snapshot.pixel(300, 300), qRgb(255, 255, 255));

    // A null image stays null instead of failing.
    QImage empty;
    RotateBitmap(empty);
    QVERIFY(empty.isNull());
}

// Builds the test's main(), which runs every slot in declaration order.
QTEST_MAIN(TestReportEngine)
#include "test_reportengine.moc"
