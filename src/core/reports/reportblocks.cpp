/*
 * Builds the cells and bands that the report layouts combine, each with fixed positions and sizes.
 * cell copies a style and sets the text gap, and header and value take the shared styles from
 * ReportStyles. The alignment helpers change a cell in place and return it, so they can wrap the
 * reference that addCell returns. Each block function returns a band that the caller owns. A band
 * is bound to a dataset when it should repeat per row; a band without a dataset prints once.
 */
#include "reportblocks.h"

#include "reportdataset.h"

namespace ReportBlocks {

// The style is copied and its gapX is replaced, so the style's own horizontal gap never reaches
// the cell.
ReportCell cell(const CellStyle &style, double left, double top, double width, double height,
                const QString &text, double gapX)
{
    ReportCell result;
    result.rect = QRectF(left, top, width, height);
    result.style = style;
    result.style.gapX = gapX;
    result.text = text;
    return result;
}

ReportCell header(double left, double top, double width, double height, const QString &text,
                  double gapX)
{
    return cell(ReportStyles::valueHeader(), left, top, width, height, text, gapX);
}

ReportCell value(double left, double top, double width, double height, const QString &text,
                 double gapX)
{
    return cell(ReportStyles::value(), left, top, width, height, text, gapX);
}

// Returns the same cell, so calls can nest around addCell, as in vCentred(head.addCell(...)).
ReportCell &leftAligned(ReportCell &cell)
{
    cell.style.hAlign = CellStyle::HAlign::Left;
    return cell;
}

ReportCell &centred(ReportCell &cell)
{
    cell.style.hAlign = CellStyle::HAlign::Center;
    return cell;
}

ReportCell &vCentred(ReportCell &cell)
{
    cell.style.vAlign = CellStyle::VAlign::Center;
    return cell;
}

// With a null dataset, the engine prints the band once, outside any row walk.
std::unique_ptr<ReportBand> band(double height, ReportDataset *dataset)
{
    auto result = std::make_unique<ReportBand>();
    result->height = height;
    result->dataset = dataset;
    return result;
}

void addTitleStrip(ReportBand &title)
{
    ReportCell bar;
    bar.kind = ReportCell::Kind::Gradient;
    // The 26-high gradient bar lies behind the two 24-high texts, which sit on row 24 through
    // bottom alignment.
    bar.rect = QRectF(0.3, 0, 694, 26);
    bar.topColor = Qt::white;
    bar.bottomColor = QColor(0xAA, 0xAA, 0xAA);
    title.addCell(bar);

    CellStyle name;
    name.font = {QStringLiteral("Arial"), 19, true, Qt::black};
    name.vAlign = CellStyle::VAlign::Bottom;
    ReportCell &program = title.addCell(
        cell(name, 0.3, 0, 395.68, 24, QStringLiteral("VelmarIdent - Идентификация смесей")));
    // The program name prints as typed, without evaluation. The engine sets the cell's width to
    // the text width plus twice gapX.
    program.literal = true;
    program.widthFollowsText = true;

    CellStyle when;
    when.font = {QStringLiteral("Microsoft Sans Serif"), 13, true, Qt::black};
    when.vAlign = CellStyle::VAlign::Bottom;
    title.addCell(
        cell(when, 401.3, 0, 291.2, 24, QStringLiteral("Дата:  [DATE]        Время:  [TIME]   ")));
}

std::unique_ptr<ReportBand> pageFooter(double width, bool withCatalogue, bool withFacts)
{
    // The facts take two lines of small text above the strip.
    const double factsHeight = withFacts ? 20 : 0;
    // The footer is 16 high, or 36 with the facts, which fill the top 20 and push the strip down
    // to factsHeight.
    auto footer = band(16 + factsHeight);
    if (withFacts) {
        CellStyle facts;
        facts.font.size = 7;
        facts.vAlign = CellStyle::VAlign::Bottom;
        footer->addCell(cell(facts, 0, 0, width, factsHeight, QStringLiteral("[ResultFacts]")));
    }
    CellStyle style;
    style.fill = QColor(0xC0, 0xC0, 0xC0);
    style.font.bold = true;
    style.hAlign = CellStyle::HAlign::Right;
    footer->addCell(cell(style, 0, factsHeight, width, 16,
                         QStringLiteral("[Date]    [Time]              [PAGE#]/[TOTALPAGES]")));
    if (withCatalogue) {
        // Which state of the catalogue the page came from, on the free left
        // part of the strip.
        CellStyle small;
        small.font.size = 7;
        small.vAlign = CellStyle::VAlign::Center;
        // Added after the strip, so it follows the strip in the page's items and covers the
        // strip's left half.
        footer->addCell(
            cell(small, 0, factsHeight, width / 2, 16, QStringLiteral("Каталог: [Catalogue]")));
    }
    return footer;
}

std::unique_ptr<ReportBand> comparisonList(ReportDataset &inDB, double rowHeight, bool growRows)
{
    auto rows = band(rowHeight, &inDB);
    // The 32-high header has two cells spanning its full height. On the right it has a caption
    // over two 16-high subheadings, whose widths of 99 and 102 match the row cells below them.
    rows->header = band(32);
    ReportBand &head = *rows->header;
    vCentred(head.addCell(header(0, 0, 400, 32, QStringLiteral("Компонент/Соотношение"), 10)));
    vCentred(head.addCell(header(398, 0, 94, 32, QStringLiteral("Концентрация"))));
    head.addCell(header(492, 0, 201, 16, QStringLiteral("Совпадение с сортом")));
    head.addCell(header(492, 16, 99, 16, QStringLiteral("Наличие")));
    head.addCell(header(591, 16, 102, 16, QStringLiteral("Концентрация")));

    rows->addCell(
        value(0, 0, 400, rowHeight, QStringLiteral("[В хроматограмме.\"GostName\"]"), 10));
    ReportCell &conc = centred(
        rows->addCell(value(400, 0, 92, rowHeight, QStringLiteral("[В хроматограмме.\"Conc\"]"))));
    conc.format = DisplayFormat::number(QStringLiteral("%2.6f"));
    ReportCell &present = centred(rows->addCell(
        value(492, 0, 99, rowHeight, QStringLiteral("[В хроматограмме.\"CompYes\"]"))));
    // The presence and in-range flags print through a boolean format with the text "- ,+".
    present.format = DisplayFormat::boolean(QStringLiteral("- ,+"));
    ReportCell &inRange = centred(rows->addCell(
        value(591, 0, 102, rowHeight, QStringLiteral("[В хроматограмме.\"CompInConc\"]"))));
    inRange.format = DisplayFormat::boolean(QStringLiteral("- ,+"));
    // With growRows, each cell grows to its text and then to the band's height. In a row where one
    // cell wraps to three lines, every cell's frame therefore ends at the same bottom.
    if (growRows) {
        rows->stretch = true;
        for (ReportCell &c : rows->cells)
            c.grow = c.growToBand = true;
    }
    return rows;
}

std::unique_ptr<ReportBand> sampleLine(ReportDataset &probe)
{
    auto line = band(16, &probe);
    line->stretch = true;
    ReportCell &label = leftAligned(line->addCell(header(0, 0, 148, 16, QStringLiteral("Проба"))));
    label.grow = label.growToBand = true;
    // An empty literal text, so nothing here is evaluated; the cell grows with whatever text it
    // holds.
    ReportCell &text = line->addCell(value(148, 0, 545.7, 16, QString(), 5));
    text.name = QStringLiteral("ProbaMemo");
    text.literal = true;
    text.grow = text.growToBand = true;
    return line;
}

std::unique_ptr<ReportBand> conclusion(ReportDataset &ending, double width)
{
    auto text = band(16, &ending);
    text->stretch = true;
    // The heading sits 4 below the top of its 20-high header band, leaving a gap above the
    // conclusion. The memo grows by itself and does not stretch to the band.
    text->header = band(20);
    text->header->addCell(header(0, 4, width, 16, QStringLiteral("Заключение")));
    ReportCell &memo = text->addCell(value(0, 0, width, 16, QString(), 10));
    memo.name = QStringLiteral("EndingMemo");
    memo.literal = true;
    memo.grow = true;
    return text;
}

std::unique_ptr<ReportBand> operatorBlock(ReportDataset &operatorName)
{
    auto block = band(30, &operatorName);
    CellStyle plain;
    plain.font.size = 13;
    block->addCell(cell(plain, 0, 3, 70, 16, QStringLiteral("Оператор:")));
    CellStyle underlined = plain;
    underlined.frame = {ReportFrame::Bottom, Qt::black, 0.5};
    underlined.hAlign = CellStyle::HAlign::Center;
    block->addCell(cell(underlined, 70, 3, 238, 16, QStringLiteral("[Operator]")));
    // This empty underlined cell is the signature line. The small captions at 20 sit under the
    // name field and under this line.
    block->addCell(cell(underlined, 323, 3, 108, 16, QString()));
    CellStyle caption = plain;
    caption.font.size = 7;
    caption.hAlign = CellStyle::HAlign::Center;
    caption.gapY = 0;
    block->addCell(cell(caption, 132, 20, 108, 10, QStringLiteral("Ф.И.О.")));
    block->addCell(cell(caption, 323, 20, 108, 10, QStringLiteral("подпись")));
    return block;
}

std::unique_ptr<ReportBand> graph(ReportDataset &concGraph, double height, double top)
{
    auto band = ReportBlocks::band(height, &concGraph);
    ReportCell picture;
    picture.kind = ReportCell::Kind::Picture;
    picture.name = QStringLiteral("Picture1");
    // The engine lays the band at least as tall as top plus 850, whatever height is passed in,
    // because the picture's bottom sets a floor.
    picture.rect = QRectF(0, top, 690, 850);
    picture.style.fill = Qt::white;
    picture.style.frame = {ReportFrame::All, Qt::black, 1};
    band->addCell(picture);
    return band;
}

} // namespace ReportBlocks
