#include "rtfexport.h"

#include "checkedsavefile.h"
#include "exportgrid.h"
#include "exportunits.h"
#include "pictureitem.h"

#include <QHash>
#include <QImage>
#include <algorithm>

namespace RtfExport {

namespace {

using ExportUnits::toTwips;

// The font and colour tables, filled as the pages use them and written
// before the pages.
class Tables
{
public:
    Tables() { colour(Qt::black); }

    int font(const QString &family)
    {
        const auto it = m_fonts.constFind(family);
        if (it != m_fonts.constEnd())
            return *it;
        const int id = int(m_fonts.size());
        m_fonts.insert(family, id);
        m_fontOrder.push_back(family);
        return id;
    }

    // Colour table entries count from 1; 0 is the reader's default.
    int colour(const QColor &colour)
    {
        const QRgb key = colour.rgb();
        const auto it = m_colours.constFind(key);
        if (it != m_colours.constEnd())
            return *it;
        const int id = int(m_colourOrder.size()) + 1;
        m_colours.insert(key, id);
        m_colourOrder.push_back(key);
        return id;
    }

    QByteArray header(double pageWidth, double pageHeight, double left, double right, double top,
                      double bottom) const
    {
        QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n{\\fonttbl";
        for (std::size_t i = 0; i < m_fontOrder.size(); ++i)
            rtf += "{\\f" + QByteArray::number(qulonglong(i)) + "\\fswiss\\fcharset204 "
                   + escaped(m_fontOrder[i]) + ";}";
        rtf += "}\n{\\colortbl;";
        for (QRgb colour : m_colourOrder)
            rtf += "\\red" + QByteArray::number(qRed(colour)) + "\\green"
                   + QByteArray::number(qGreen(colour)) + "\\blue"
                   + QByteArray::number(qBlue(colour)) + ";";
        rtf += "}\n{\\info{\\doccomm VelmarIdent}}\n";
        rtf += "\\paperw" + QByteArray::number(toTwips(pageWidth)) + "\\paperh"
               + QByteArray::number(toTwips(pageHeight)) + "\\margl"
               + QByteArray::number(toTwips(left)) + "\\margr" + QByteArray::number(toTwips(right))
               + "\\margt" + QByteArray::number(toTwips(top)) + "\\margb"
               + QByteArray::number(toTwips(bottom)) + "\\viewkind1\n";
        return rtf;
    }

    // Text in RTF's own escapes: everything outside ASCII as \uN followed by
    // \'3f ("?") for readers without Unicode, so the file is plain ASCII. (A
    // bare "?" after \uN makes some readers drop the next character too.)
    static QByteArray escaped(const QString &text)
    {
        QByteArray result;
        result.reserve(text.size());
        for (const QChar c : text) {
            const ushort code = c.unicode();
            if (code == '\\' || code == '{' || code == '}') {
                result += '\\';
                result += char(code);
            } else if (code == '\n') {
                result += "\\line ";
            } else if (code == '\t') {
                result += "\\tab ";
            } else if (code >= 0x20 && code < 0x80) {
                result += char(code);
            } else if (code >= 0x80) {
                result += "\\u" + QByteArray::number(qint16(code)) + "\\'3f";
            }
        }
        return result;
    }

private:
    QHash<QString, int> m_fonts;
    std::vector<QString> m_fontOrder;
    QHash<QRgb, int> m_colours;
    std::vector<QRgb> m_colourOrder;
};

QByteArray num(int value)
{
    return QByteArray::number(value);
}

QByteArray borders(const ReportFrame &frame, Tables &tables)
{
    if (frame.sides == 0)
        return {};
    const QByteArray line = "\\brdrs\\brdrw" + num(std::clamp(toTwips(frame.width), 1, 75))
                            + "\\brdrcf" + num(tables.colour(frame.color));
    QByteArray rtf;
    if (frame.sides & ReportFrame::Top)
        rtf += "\\clbrdrt" + line;
    if (frame.sides & ReportFrame::Left)
        rtf += "\\clbrdrl" + line;
    if (frame.sides & ReportFrame::Bottom)
        rtf += "\\clbrdrb" + line;
    if (frame.sides & ReportFrame::Right)
        rtf += "\\clbrdrr" + line;
    return rtf;
}

QByteArray picture(const PreparedItem &item)
{
    const QImage image = PictureItem::visible(item);
    const QByteArray png = PictureItem::png(item);
    if (png.isEmpty())
        return {};
    QByteArray rtf = "{\\pict\\pngblip\\picw" + num(image.width()) + "\\pich" + num(image.height())
                     + "\\picwgoal" + num(toTwips(image.width())) + "\\pichgoal"
                     + num(toTwips(image.height())) + "\n";
    const QByteArray hex = png.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128)
        rtf += hex.mid(i, 128) + '\n';
    rtf += '}';
    return rtf;
}

class PageWriter
{
public:
    PageWriter(const ExportGrid &grid, Tables &tables)
        : m_grid(grid)
        , m_tables(tables)
    {
    }

    // One row: a cell for every cell starting in it, a merged continuation
    // under every cell from a row above, an empty cell over every gap.
    QByteArray row(const GridPage &page, int row, double leftMargin)
    {
        const int columns = m_grid.columnCount();
        const std::vector<double> &edges = m_grid.columns();
        QByteArray definition = "\\trowd\\trgaph0\\trleft"
                                + num(toTwips(edges.front() - leftMargin)) + "\\trrh-"
                                + num(std::max(1, toTwips(page.rowHeight(row))))
                                + "\\trpaddl0\\trpaddr0\\trpaddt0\\trpaddb0"
                                  "\\trpaddfl3\\trpaddfr3\\trpaddft3\\trpaddfb3\n";
        QByteArray contents;
        for (int column = 0; column < columns;) {
            const int owner = page.ownerAt(row, column, columns);
            int last = column + 1;
            if (owner < 0) {
                while (last < columns && page.ownerAt(row, last, columns) < 0)
                    ++last;
                definition += "\\cellx" + num(toTwips(edges[std::size_t(last)] - leftMargin));
                contents += "\\pard\\intbl\\plain\\fs2\\cell\n";
                column = last;
                continue;
            }
            const GridCell &cell = page.cells[std::size_t(owner)];
            last = cell.column + cell.columnSpan;
            const bool starts = cell.row == row;
            if (starts)
                last = widened(page, cell, columns);
            if (cell.rowSpan > 1)
                definition += starts ? "\\clvmgf" : "\\clvmrg";
            definition += cell.vAlign == CellStyle::VAlign::Center   ? "\\clvertalc"
                          : cell.vAlign == CellStyle::VAlign::Bottom ? "\\clvertalb"
                                                                     : "\\clvertalt";
            definition += borders(cell.frame, m_tables);
            if (cell.fill.isValid())
                definition += "\\clcbpat" + num(m_tables.colour(cell.fill));
            definition += "\\cellx" + num(toTwips(edges[std::size_t(last)] - leftMargin)) + '\n';
            contents += starts ? cellText(cell) : QByteArray("\\pard\\intbl\\plain\\fs2\\cell\n");
            column = last;
        }
        return definition + contents + "\\row\n";
    }

private:
    // The end of a one-line text's cell, taken on over the blank places of
    // its strip to its right: a word processor wraps a line that does not
    // fit (its letters a little wider than the layout's) and the row, as
    // high as one line, hides the rest. The title's last word went so.
    static int widened(const GridPage &page, const GridCell &cell, int columns)
    {
        int last = cell.column + cell.columnSpan;
        if (cell.rowSpan != 1 || cell.picture || cell.text.isEmpty()
            || cell.text.contains(QLatin1Char('\n')) || cell.hAlign != CellStyle::HAlign::Left
            || cell.frame.sides != 0)
            return last;
        while (last < columns) {
            const int next = page.ownerAt(cell.row, last, columns);
            if (next < 0) {
                if (cell.fill.isValid())
                    break;
                ++last;
                continue;
            }
            const GridCell &blank = page.cells[std::size_t(next)];
            if (blank.hasContent() || blank.rowSpan != 1 || blank.frame.sides != 0
                || blank.fill != cell.fill)
                break;
            last = blank.column + blank.columnSpan;
        }
        return last;
    }

    QByteArray cellText(const GridCell &cell)
    {
        QByteArray rtf = "\\pard\\intbl\\li30\\ri30";
        rtf += cell.hAlign == CellStyle::HAlign::Center  ? "\\qc"
               : cell.hAlign == CellStyle::HAlign::Right ? "\\qr"
                                                         : "\\ql";
        rtf +=
            "\\plain\\f" + num(m_tables.font(ExportUnits::documentFamily(cell.font.family)))
            + "\\fs" + num(std::max(2, int(std::lround(ExportUnits::toPoints(cell.font.size) * 2))))
            + (cell.font.bold ? "\\b" : "") + "\\cf" + num(m_tables.colour(cell.font.color)) + ' ';
        if (cell.picture)
            rtf += picture(*cell.picture);
        rtf += Tables::escaped(cell.text);
        rtf += "\\cell\n";
        return rtf;
    }

    const ExportGrid &m_grid;
    Tables &m_tables;
};

} // namespace

void write(const PageSource &pages, const QString &fileName, const ExportProgress &progress)
{
    const ExportGrid grid(pages);
    Tables tables;
    tables.font(QStringLiteral("Arial"));

    // Margins: the pages' items where they print, a little room below for
    // the paragraph that carries the page break.
    double top = 1e9;
    double bottom = 0;
    for (int index = 0; index < pages.pageCount(); ++index) {
        const std::shared_ptr<const PreparedPage> page = pages.page(index);
        for (const PreparedItem &item : page->items) {
            top = std::min(top, item.rect.top());
            bottom = std::max(bottom, item.rect.bottom());
        }
    }
    if (top > bottom)
        top = bottom = 0;
    const QSizeF size = pages.pageCount() == 0 ? QSizeF(793.7, 1122.5) : pages.page(0)->size;
    const double left = std::max(0.0, grid.columns().front());
    const double right = std::max(0.0, size.width() - grid.columns().back() - 1);

    // The font and colour tables come first: every font and colour the
    // pages use, gathered from the items.
    for (int index = 0; index < pages.pageCount(); ++index) {
        const std::shared_ptr<const PreparedPage> page = pages.page(index);
        for (const PreparedItem &item : page->items) {
            if (item.kind == PreparedItem::Kind::Gradient) {
                tables.colour(ExportUnits::middle(item.topColor, item.bottomColor));
                continue;
            }
            tables.font(ExportUnits::documentFamily(item.font.family));
            tables.colour(item.font.color);
            tables.colour(item.frame.color);
            if (item.fill.isValid())
                tables.colour(item.fill);
        }
    }

    CheckedSaveFile file(fileName);
    file.create();
    file.write(tables.header(size.width(), size.height(), left, right, top,
                             std::max(0.0, size.height() - bottom - 8)));
    PageWriter writer(grid, tables);
    for (int index = 0; index < pages.pageCount(); ++index) {
        const GridPage page = grid.page(index);
        QByteArray rtf;
        if (index > 0)
            rtf += "\\pard\\plain\\fs2\\sl-20\\slmult0\\page\\par\n";
        const double gap = page.rows.front() - top;
        if (gap >= 0.5)
            rtf += "\\trowd\\trgaph0\\trrh-" + num(toTwips(gap)) + "\\cellx"
                   + num(toTwips(grid.columns().back() - left))
                   + "\n\\pard\\intbl\\plain\\fs2\\cell\\row\n";
        for (int row = 0; row < page.rowCount(); ++row)
            rtf += writer.row(page, row, left);
        file.write(rtf);
        progress.pageDone(index + 1, pages.pageCount());
    }
    // The paragraph that ends the text is one point high, as the page
    // breaks' are: a reader's default line would run over onto a blank page.
    file.write("\\pard\\plain\\fs2\\sl-20\\slmult0\\par\n}\n");
    file.commit();
}

void write(const PreparedReport &report, const QString &fileName, const ExportProgress &progress)
{
    write(ReportPages(report), fileName, progress);
}

} // namespace RtfExport
