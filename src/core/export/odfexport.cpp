/*
 * Writes a prepared report as an OpenDocument text or spreadsheet package. writePackage drives it.
 * A BodyWriter lays the report's pages onto an ExportGrid and streams the body XML into a
 * temporary file. As it goes, it asks Styles for a name for every column width, row height, cell
 * look, paragraph and picture frame it uses, and adds each picture to the OdfPackage. Only after
 * the body is done are contentHead and styles() written, because they declare what the body used;
 * content.xml is then put together from that head, the spooled body and a closing tag. A text
 * document gets one table per page, placed by page margins derived from where the items lie; a
 * spreadsheet gets one sheet, with a page-break row style at the first row of each later page.
 */
#include "odfexport.h"

#include "celllooks.h"
#include "exportgrid.h"
#include "exportunits.h"
#include "filewriteerror.h"
#include "numbertext.h"
#include "odfpackage.h"
#include "pictureitem.h"
#include "spoolfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringTokenizer>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <map>

namespace OdfExport {

namespace {

using ExportUnits::points;

// The namespaces every part declares on its root element; elements and
// attributes are written with their prefixes.
void declareNamespaces(QXmlStreamWriter &xml)
{
    // Names such as "office:body" are handed to QXmlStreamWriter as plain qualified names, so
    // these declarations are what binds every prefix used in the content, styles and meta parts.
    static const std::pair<const char *, const char *> namespaces[] = {
        {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
        {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
        {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
        {"table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
        {"draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"},
        {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
        {"xlink", "http://www.w3.org/1999/xlink"},
        {"dc", "http://purl.org/dc/elements/1.1/"},
        {"meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
        {"number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"},
        {"svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
    };
    for (const auto &[prefix, uri] : namespaces)
        xml.writeAttribute(QStringLiteral("xmlns:") + QLatin1String(prefix), QLatin1String(uri));
    // Written on every root, so all three parts state the same version.
    xml.writeAttribute(QStringLiteral("office:version"), QStringLiteral("1.2"));
}

// One line of text in a paragraph: tabs and runs of spaces as the format
// keeps them.
void writeLine(QXmlStreamWriter &xml, QStringView text)
{
    // run gathers ordinary characters so they go out in one writeCharacters call; flush empties it
    // before each element so text and elements keep their order.
    QString run;
    auto flush = [&] {
        if (!run.isEmpty())
            xml.writeCharacters(run);
        run.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\t')) {
            flush();
            xml.writeEmptyElement(QStringLiteral("text:tab"));
        } else if (c == QLatin1Char(' ') && (i == 0 || text[i - 1] == QLatin1Char(' '))) {
            // A space after a space (or at the start) would be collapsed.
            qsizetype count = 0;
            // count includes the current space. For "a   b", the space at index 1 follows a letter
            // and stays in run. At index 2 count becomes 2, giving text:s with text:c="2", and i
            // moves to 3 so the loop's ++i lands on "b".
            while (i + count < text.size() && text[i + count] == QLatin1Char(' '))
                ++count;
            flush();
            xml.writeEmptyElement(QStringLiteral("text:s"));
            // A single space needs no count attribute, since text:s stands for one space by
            // default.
            if (count > 1)
                xml.writeAttribute(QStringLiteral("text:c"), QString::number(count));
            i += count - 1;
        } else {
            run += c;
        }
    }
    flush();
}

// Maps horizontal alignment to fo:text-align: Right becomes "end", and Left or any value not
// listed becomes "start".
const char *textAlign(CellStyle::HAlign align)
{
    switch (align) {
    case CellStyle::HAlign::Center:
        return "center";
    case CellStyle::HAlign::Right:
        return "end";
    default:
        return "start";
    }
}

// Anything other than Center and Bottom is written as "top".
const char *verticalAlign(CellStyle::VAlign align)
{
    switch (align) {
    case CellStyle::VAlign::Center:
        return "middle";
    case CellStyle::VAlign::Bottom:
        return "bottom";
    default:
        return "top";
    }
}

// Shared by the spreadsheet cell styles and the text document's paragraph styles, so both give the
// same family, size, weight and colour.
void writeTextProperties(QXmlStreamWriter &xml, const ReportFont &font)
{
    xml.writeEmptyElement(QStringLiteral("style:text-properties"));
    xml.writeAttribute(QStringLiteral("style:font-name"), font.family);
    xml.writeAttribute(QStringLiteral("fo:font-size"), points(font.size));
    xml.writeAttribute(QStringLiteral("fo:font-weight"),
                       font.bold ? QStringLiteral("bold") : QStringLiteral("normal"));
    xml.writeAttribute(QStringLiteral("fo:color"), ExportUnits::hex(font.color));
}

// Names of the automatic styles, handed out as the body uses them and
// written before it.
class Styles
{
public:
    // spreadsheet decides which kinds of style are written. A spreadsheet gets number styles, text
    // properties in its cell styles and one table style; a text gets paragraph styles, two table
    // styles and the End style.
    explicit Styles(bool spreadsheet)
        : m_spreadsheet(spreadsheet)
    {
    }

    // Columns never carry a page break, so the flag in their key is always false.
    QString column(double width) { return named(m_columns, QStringLiteral("co"), width, false); }
    QString row(double height, bool pageBreak)
    {
        // The page-break flag is part of the key, so a row that starts a page gets its own ro name
        // even when its height matches another row.
        return named(m_rows, QStringLiteral("ro"), height, pageBreak);
    }
    QString cell(const CellLook &look)
    {
        // The family is recorded as given, so writeFontFaces declares every family a cell style
        // names. The ce number is m_cells.id(look), and writeAutomatic names each look by its
        // position in m_cells.all(), so id must return that position.
        m_families.insert(look.font.family, true);
        return QStringLiteral("ce%1").arg(m_cells.id(look));
    }
    // Text documents: the paragraph of a cell carries its font and alignment.
    QString paragraph(const ReportFont &font, CellStyle::HAlign align)
    {
        // Only the font and alignment matter for a paragraph look. The family passes through
        // documentFamily before it is stored, and that mapped name is the one recorded for the
        // font faces.
        CellLook look;
        look.font = font;
        look.font.family = ExportUnits::documentFamily(font.family);
        look.hAlign = align;
        m_families.insert(look.font.family, true);
        // As with cells, the P number must equal the look's index in m_paragraphs.all(), which is
        // how writeAutomatic names paragraph styles.
        return QStringLiteral("P%1").arg(m_paragraphs.id(look));
    }

    // Spreadsheets: a picture floats over its cell and would hide the cell's
    // frame, so a framed picture (the graph) carries its frame itself.
    QString picture(const ReportFrame &frame)
    {
        // Text documents, and pictures whose frame lacks a side or has no width, all share the
        // plain style fr1.
        if (!m_spreadsheet || frame.sides != ReportFrame::All || frame.width <= 0)
            return QStringLiteral("fr1");
        // The key is the width as written in points and the colour as hex, so frames that print
        // alike share one style.
        const std::pair key{points(frame.width), ExportUnits::hex(frame.color)};
        const auto it = m_pictureBorders.find(key);
        if (it != m_pictureBorders.end())
            return it->second;
        // Names start at fr2 because fr1 is the plain style: the first distinct frame sees size 0
        // and gets fr2, the next gets fr3.
        const QString name = QStringLiteral("fr%1").arg(m_pictureBorders.size() + 2);
        m_pictureBorders.emplace(key, name);
        return name;
    }

    // Declares one font face for each family recorded by cell() or paragraph(). It is called for
    // both content.xml and styles.xml, so both must be built after the body. The order follows
    // QHash iteration.
    void writeFontFaces(QXmlStreamWriter &xml) const
    {
        xml.writeStartElement(QStringLiteral("office:font-face-decls"));
        for (auto it = m_families.cbegin(); it != m_families.cend(); ++it) {
            xml.writeEmptyElement(QStringLiteral("style:font-face"));
            xml.writeAttribute(QStringLiteral("style:name"), it.key());
            xml.writeAttribute(QStringLiteral("svg:font-family"), it.key());
            xml.writeAttribute(QStringLiteral("style:font-family-generic"),
                               QStringLiteral("swiss"));
            xml.writeAttribute(QStringLiteral("style:font-pitch"), QStringLiteral("variable"));
        }
        xml.writeEndElement();
    }

    // Must run after the body has been written, since every map and look list it reads is filled
    // while the body asks for names. tableWidth is used only for the text document's table width.
    void writeAutomatic(QXmlStreamWriter &xml, double tableWidth) const
    {
        xml.writeStartElement(QStringLiteral("office:automatic-styles"));
        // The cell styles written below name these number styles by N and the decimal count, and
        // both come from the same looks, so every name a cell style uses is declared.
        if (m_spreadsheet)
            writeNumberStyles(xml);
        writeTableStyles(xml, tableWidth);
        // std::map iterates by key, so columns come out in width order rather than name order;
        // each name still sits with its own width.
        for (const auto &[key, name] : m_columns) {
            xml.writeStartElement(QStringLiteral("style:style"));
            xml.writeAttribute(QStringLiteral("style:name"), name);
            xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-column"));
            xml.writeEmptyElement(QStringLiteral("style:table-column-properties"));
            // key.first is the width already rounded by named().
            xml.writeAttribute(QStringLiteral("style:column-width"), points(key.first));
            xml.writeEndElement();
        }
        for (const auto &[key, name] : m_rows) {
            xml.writeStartElement(QStringLiteral("style:style"));
            xml.writeAttribute(QStringLiteral("style:name"), name);
            xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-row"));
            xml.writeEmptyElement(QStringLiteral("style:table-row-properties"));
            xml.writeAttribute(QStringLiteral("style:row-height"), points(key.first));
            xml.writeAttribute(QStringLiteral("style:use-optimal-row-height"),
                               QStringLiteral("false"));
            // Spreadsheet rows that begin a page after the first carry the break, so each report
            // page starts a printed page.
            if (key.second)
                xml.writeAttribute(QStringLiteral("fo:break-before"), QStringLiteral("page"));
            xml.writeEndElement();
        }
        // i is the position that cell() relies on as the ce number.
        for (std::size_t i = 0; i < m_cells.all().size(); ++i)
            writeCellStyle(xml, m_cells.all()[i], int(i));
        for (std::size_t i = 0; i < m_paragraphs.all().size(); ++i) {
            const CellLook &look = m_paragraphs.all()[i];
            xml.writeStartElement(QStringLiteral("style:style"));
            xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("P%1").arg(i));
            xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("paragraph"));
            xml.writeEmptyElement(QStringLiteral("style:paragraph-properties"));
            xml.writeAttribute(QStringLiteral("fo:text-align"),
                               QLatin1String(textAlign(look.hAlign)));
            // Zero margins keep the paragraph from adding space above or below its line inside the
            // row height.
            xml.writeAttribute(QStringLiteral("fo:margin-top"), QStringLiteral("0pt"));
            xml.writeAttribute(QStringLiteral("fo:margin-bottom"), QStringLiteral("0pt"));
            writeTextProperties(xml, look.font);
            xml.writeEndElement();
        }
        // Only text documents end with the End paragraph that uses this style.
        if (!m_spreadsheet)
            writeEndStyle(xml);
        // Pictures sit in their cells as characters of the line.
        xml.writeStartElement(QStringLiteral("style:style"));
        // fr1 is written whether or not any picture uses it.
        xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("fr1"));
        xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("graphic"));
        xml.writeEmptyElement(QStringLiteral("style:graphic-properties"));
        xml.writeAttribute(QStringLiteral("style:vertical-pos"), QStringLiteral("top"));
        xml.writeAttribute(QStringLiteral("style:vertical-rel"), QStringLiteral("baseline"));
        xml.writeAttribute(QStringLiteral("fo:padding"), QStringLiteral("0pt"));
        xml.writeAttribute(QStringLiteral("fo:border"), QStringLiteral("none"));
        xml.writeEndElement();
        // A picture's line: the border of the format, and the stroke that
        // LibreOffice Calc draws round a picture.
        for (const auto &[key, name] : m_pictureBorders) {
            // Both values are already formatted strings from the key, so they go into the border
            // and stroke attributes unchanged.
            const auto &[width, colour] = key;
            xml.writeStartElement(QStringLiteral("style:style"));
            xml.writeAttribute(QStringLiteral("style:name"), name);
            xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("graphic"));
            xml.writeEmptyElement(QStringLiteral("style:graphic-properties"));
            xml.writeAttribute(QStringLiteral("fo:padding"), QStringLiteral("0pt"));
            xml.writeAttribute(QStringLiteral("fo:border"),
                               width + QStringLiteral(" solid ") + colour);
            xml.writeAttribute(QStringLiteral("draw:stroke"), QStringLiteral("solid"));
            xml.writeAttribute(QStringLiteral("svg:stroke-width"), width);
            xml.writeAttribute(QStringLiteral("svg:stroke-color"), colour);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }

private:
    using Key = std::pair<double, bool>;

    // Hands out one name per distinct key. The size is rounded to hundredths, so 14.004 and 13.996
    // both become 14.00 and share a name. Names are numbered by how many keys the map already
    // holds, giving prefix1, prefix2 and so on in order of first use.
    static QString named(std::map<Key, QString> &names, const QString &prefix, double size,
                         bool pageBreak)
    {
        // Sizes that print alike share a style.
        const Key key{std::round(size * 100) / 100, pageBreak};
        const auto it = names.find(key);
        if (it != names.end())
            return it->second;
        const QString name = prefix + QString::number(names.size() + 1);
        names.emplace(key, name);
        return name;
    }

    // Collects each distinct decimal count of 0 or more, in first-seen order; looks with -1 are
    // text and need no number style. Looks with decimals -1, 2, 0, 2 give N2, then N0.
    void writeNumberStyles(QXmlStreamWriter &xml) const
    {
        std::vector<int> decimals;
        for (const CellLook &look : m_cells.all())
            if (look.decimals >= 0
                && std::find(decimals.begin(), decimals.end(), look.decimals) == decimals.end())
                decimals.push_back(look.decimals);
        for (int count : decimals) {
            xml.writeStartElement(QStringLiteral("number:number-style"));
            xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("N%1").arg(count));
            // The decimal comma, as the pages print numbers.
            xml.writeAttribute(QStringLiteral("number:language"), QStringLiteral("ru"));
            xml.writeAttribute(QStringLiteral("number:country"), QStringLiteral("RU"));
            xml.writeEmptyElement(QStringLiteral("number:number"));
            xml.writeAttribute(QStringLiteral("number:decimal-places"), QString::number(count));
            xml.writeAttribute(QStringLiteral("number:min-integer-digits"), QStringLiteral("1"));
            xml.writeEndElement();
        }
    }

    void writeTableStyles(QXmlStreamWriter &xml, double tableWidth) const
    {
        // A spreadsheet gets only ta1, tied to the master page "Default" that styles() writes. A
        // text gets ta1 for the first page's table and ta2, which is the same but breaks before
        // it, for every later page.
        for (int i = 1; i <= (m_spreadsheet ? 1 : 2); ++i) {
            xml.writeStartElement(QStringLiteral("style:style"));
            xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("ta%1").arg(i));
            xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table"));
            if (m_spreadsheet)
                xml.writeAttribute(QStringLiteral("style:master-page-name"),
                                   QStringLiteral("Default"));
            xml.writeEmptyElement(QStringLiteral("style:table-properties"));
            if (m_spreadsheet) {
                xml.writeAttribute(QStringLiteral("table:display"), QStringLiteral("true"));
            } else {
                xml.writeAttribute(QStringLiteral("style:width"), points(tableWidth));
                xml.writeAttribute(QStringLiteral("table:align"), QStringLiteral("left"));
                if (i == 2)
                    xml.writeAttribute(QStringLiteral("fo:break-before"), QStringLiteral("page"));
            }
            xml.writeEndElement();
        }
    }

    // The text's last paragraph, below the last table: one point tall, so it
    // fits in the room the page margins leave below the table.
    static void writeEndStyle(QXmlStreamWriter &xml)
    {
        xml.writeStartElement(QStringLiteral("style:style"));
        xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("End"));
        xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("paragraph"));
        xml.writeEmptyElement(QStringLiteral("style:paragraph-properties"));
        xml.writeAttribute(QStringLiteral("fo:margin-top"), QStringLiteral("0pt"));
        xml.writeAttribute(QStringLiteral("fo:margin-bottom"), QStringLiteral("0pt"));
        xml.writeAttribute(QStringLiteral("fo:line-height"), QStringLiteral("1pt"));
        xml.writeEmptyElement(QStringLiteral("style:text-properties"));
        xml.writeAttribute(QStringLiteral("fo:font-size"), QStringLiteral("1pt"));
        xml.writeEndElement();
    }

    // id is the look's position in m_cells.all() and becomes its ce name; decimals of 0 or more
    // link the matching N style.
    void writeCellStyle(QXmlStreamWriter &xml, const CellLook &look, int id) const
    {
        xml.writeStartElement(QStringLiteral("style:style"));
        xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("ce%1").arg(id));
        xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-cell"));
        if (look.decimals >= 0)
            xml.writeAttribute(QStringLiteral("style:data-style-name"),
                               QStringLiteral("N%1").arg(look.decimals));
        xml.writeEmptyElement(QStringLiteral("style:table-cell-properties"));
        xml.writeAttribute(QStringLiteral("style:vertical-align"),
                           QLatin1String(verticalAlign(look.vAlign)));
        // An invalid fill colour means no background.
        xml.writeAttribute(QStringLiteral("fo:background-color"),
                           look.fill.isValid() ? ExportUnits::hex(look.fill)
                                               : QStringLiteral("transparent"));
        xml.writeAttribute(QStringLiteral("fo:padding-top"), QStringLiteral("0pt"));
        xml.writeAttribute(QStringLiteral("fo:padding-bottom"), QStringLiteral("0pt"));
        // The page puts a text 2 units from its cell's sides. A word
        // processor cannot keep a line from wrapping, and it may measure a
        // line a little wider than the page did: there the gap stays only on
        // the side the text is aligned to, so the line has room to spare.
        const bool left = m_spreadsheet || look.hAlign == CellStyle::HAlign::Left;
        const bool right = m_spreadsheet || look.hAlign == CellStyle::HAlign::Right;
        // In a text document, a Left cell gets 2 on the left and 0 on the right, a Right cell the
        // reverse, and a Center cell 0 on both sides. A spreadsheet keeps 2 on both sides.
        xml.writeAttribute(QStringLiteral("fo:padding-left"), points(left ? 2 : 0));
        xml.writeAttribute(QStringLiteral("fo:padding-right"), points(right ? 2 : 0));
        // One line description serves every side set in the frame's sides bitmask; sides that are
        // not set get "none".
        const QString line = QStringLiteral("%1 solid %2")
                                 .arg(points(look.frame.width), ExportUnits::hex(look.frame.color));
        const std::pair<int, const char *> sides[] = {{ReportFrame::Left, "fo:border-left"},
                                                      {ReportFrame::Top, "fo:border-top"},
                                                      {ReportFrame::Right, "fo:border-right"},
                                                      {ReportFrame::Bottom, "fo:border-bottom"}};
        for (const auto &[side, name] : sides)
            xml.writeAttribute(QLatin1String(name),
                               (look.frame.sides & side) ? line : QStringLiteral("none"));
        // Spreadsheet cells carry their own wrap, alignment and font. In a text document these
        // live on the cell's P paragraph style. text-align-source "fix" makes the cell use the
        // fo:text-align below rather than aligning by value type.
        if (m_spreadsheet) {
            xml.writeAttribute(QStringLiteral("fo:wrap-option"),
                               look.wrap ? QStringLiteral("wrap") : QStringLiteral("no-wrap"));
            xml.writeAttribute(QStringLiteral("style:text-align-source"), QStringLiteral("fix"));
            xml.writeEmptyElement(QStringLiteral("style:paragraph-properties"));
            xml.writeAttribute(QStringLiteral("fo:text-align"),
                               QLatin1String(textAlign(look.hAlign)));
            writeTextProperties(xml, look.font);
        }
        xml.writeEndElement();
    }

    bool m_spreadsheet;
    // Rounded width, with the flag always false, mapped to its co name.
    std::map<Key, QString> m_columns;
    // Rounded height and page-break flag mapped to its ro name.
    std::map<Key, QString> m_rows;
    // Distinct cell looks; each index is a ce name.
    CellLooks m_cells;
    // Paragraph looks, text documents only; each index is a P name.
    CellLooks m_paragraphs;
    // Used as a set of families: writeFontFaces reads only the keys.
    QHash<QString, bool> m_families;
    std::map<std::pair<QString, QString>, QString> m_pictureBorders; // width, colour -> style
};

// Where the pages' items lie: the text document's page margins.
struct Extent {
    // Smallest top of any item on any page, or 0 when there are none.
    double top = 0;
    // Largest bottom of any item on any page.
    double bottom = 0;
};

// Scans every item on every page. Starting from top 1e9 and bottom 0, a report with no items keeps
// top above bottom, and the check below turns that into {0, 0}.
Extent extentOf(const PageSource &pages)
{
    Extent extent{1e9, 0};
    for (int index = 0; index < pages.pageCount(); ++index) {
        // This loop holds only the current page's pointer, dropping it as it moves to the next
        // page.
        const std::shared_ptr<const PreparedPage> page = pages.page(index);
        for (const PreparedItem &item : page->items) {
            extent.top = std::min(extent.top, item.rect.top());
            extent.bottom = std::max(extent.bottom, item.rect.bottom());
        }
    }
    if (extent.top > extent.bottom)
        extent = {};
    return extent;
}

// A temporary file beside the export's target (SpoolFile), open for
// reading and writing. Its failures are the target's: a full disk there
// stops both alike.
std::shared_ptr<QFile> openSpool(const QString &fileName)
{
    // Shared so that the same open file can be written here and also held by the OdfPackage pieces
    // that read it back when the archive is written.
    auto spool = std::make_shared<QFile>();
    std::FILE *file = SpoolFile::open(fileName);
    // SpoolFile::open hands over a C stream; with AutoCloseHandle, the QFile closes that stream
    // when the QFile itself closes.
    if (!file || !spool->open(file, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        // errno is read before fclose, which could change it.
        const QString reason = qt_error_string(errno);
        // When the QFile failed to open, it never took the stream, so the stream is closed here.
        if (file)
            std::fclose(file);
        // The message names the target, not the temporary file beside it.
        throw FileWriteError(QStringLiteral("Невозможно создать файл \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(fileName), reason));
    }
    return spool;
}

// Throws for a failed write or flush of a spool, naming the target and giving the QFile's own
// error text.
[[noreturn]] void spoolFailed(const QString &fileName, const QFile &spool)
{
    throw FileWriteError(QStringLiteral("Невозможно записать файл \"%1\": %2")
                             .arg(QDir::toNativeSeparators(fileName), spool.errorString()));
}

// Writes the document body and, along the way, collects what the parts written after it need: the
// grid's columns, the style names it used, the items' extent and the pictures added to the
// package. write must run before contentHead and styles() read these through the accessors.
class BodyWriter
{
public:
    // m_extent is computed from all pages before any page is written, because every text table's
    // spacer row needs the overall top.
    BodyWriter(const PageSource &report, const QString &fileName, bool spreadsheet,
               OdfPackage &package)
        : m_report(report)
        , m_fileName(fileName)
        , m_spreadsheet(spreadsheet)
        , m_grid(report)
        , m_styles(spreadsheet)
        , m_package(package)
        , m_extent(extentOf(report))
    {
    }

    const ExportGrid &grid() const { return m_grid; }
    const Styles &styles() const { return m_styles; }
    Extent extent() const { return m_extent; }

    // Writes the body to out; false when out failed.
    bool write(QIODevice &out, const ExportProgress &progress)
    {
        // No XML declaration is written: this output is the middle of content.xml and follows the
        // bytes of contentHead.
        QXmlStreamWriter xml(&out);
        xml.writeStartElement(QStringLiteral("office:body"));
        // A spreadsheet puts every page on one sheet; the first row of each page after the first
        // gets the page-break row style.
        if (m_spreadsheet) {
            xml.writeStartElement(QStringLiteral("office:spreadsheet"));
            xml.writeStartElement(QStringLiteral("table:table"));
            xml.writeAttribute(QStringLiteral("table:name"), QStringLiteral("Отчет"));
            xml.writeAttribute(QStringLiteral("table:style-name"), QStringLiteral("ta1"));
            writeColumns(xml);
            for (int page = 0; page < m_report.pageCount(); ++page) {
                writeRows(xml, m_grid.page(page), page > 0);
                // Progress is reported after each page, as the number of pages done out of the
                // total.
                progress.pageDone(page + 1, m_report.pageCount());
            }
            xml.writeEndElement();
        } else {
            xml.writeStartElement(QStringLiteral("office:text"));
            // A text document gets one table per page, and ta2 starts each later table on a new
            // page.
            for (int page = 0; page < m_report.pageCount(); ++page) {
                xml.writeStartElement(QStringLiteral("table:table"));
                xml.writeAttribute(QStringLiteral("table:name"),
                                   QStringLiteral("Страница %1").arg(page + 1));
                xml.writeAttribute(QStringLiteral("table:style-name"),
                                   page == 0 ? QStringLiteral("ta1") : QStringLiteral("ta2"));
                writeColumns(xml);
                const GridPage grid = m_grid.page(page);
                // The spacer fills the gap from the top margin, which styles() sets at extent.top,
                // to this page's first grid line. A first row at 120 with extent.top 80 gives a
                // spacer 40 tall.
                writeSpacer(xml, grid.rows.front() - m_extent.top);
                // Text tables already break through ta2, so their rows carry no break.
                writeRows(xml, grid, false);
                xml.writeEndElement();
                progress.pageDone(page + 1, m_report.pageCount());
            }
            // A text ends with a paragraph; one of the default size would not
            // fit below the last page's table and would start a blank page.
            xml.writeEmptyElement(QStringLiteral("text:p"));
            xml.writeAttribute(QStringLiteral("text:style-name"), QStringLiteral("End"));
        }
        // Closes office:spreadsheet or office:text, then office:body; office:document-content is
        // closed by the literal that writePackage appends.
        xml.writeEndElement();
        xml.writeEndElement();
        // The writer's error flag reports a failed write to out.
        return !xml.hasError();
    }

private:
    // Every table gets the grid's full set of columns; in a text document they repeat for each
    // page's table and share co names through named().
    void writeColumns(QXmlStreamWriter &xml)
    {
        for (int column = 0; column < m_grid.columnCount(); ++column) {
            xml.writeEmptyElement(QStringLiteral("table:table-column"));
            xml.writeAttribute(QStringLiteral("table:style-name"),
                               m_styles.column(m_grid.columnWidth(column)));
        }
    }

    // The room between the page's top margin and its first item.
    void writeSpacer(QXmlStreamWriter &xml, double height)
    {
        // Gaps under half a unit are skipped, so a page whose first row sits at the top margin
        // gets no spacer.
        if (height < 0.5)
            return;
        xml.writeStartElement(QStringLiteral("table:table-row"));
        xml.writeAttribute(QStringLiteral("table:style-name"), m_styles.row(height, false));
        // One empty cell repeated over all columns, so the spacer row spans the whole table.
        xml.writeEmptyElement(QStringLiteral("table:table-cell"));
        xml.writeAttribute(QStringLiteral("table:number-columns-repeated"),
                           QString::number(m_grid.columnCount()));
        xml.writeEndElement();
    }

    // pageBreak applies only to the page's first row. Each row is walked left to right, and the
    // loop moves column past each run of empty, real or covered cells it writes.
    void writeRows(QXmlStreamWriter &xml, const GridPage &page, bool pageBreak)
    {
        const int columns = m_grid.columnCount();
        for (int row = 0; row < page.rowCount(); ++row) {
            xml.writeStartElement(QStringLiteral("table:table-row"));
            xml.writeAttribute(QStringLiteral("table:style-name"),
                               m_styles.row(page.rowHeight(row), pageBreak && row == 0));
            for (int column = 0; column < columns;) {
                // ownerAt gives an index into page.cells, or a negative value where no cell lies.
                const int owner = page.ownerAt(row, column, columns);
                if (owner < 0) {
                    // Neighbouring empty positions merge into one repeated empty cell: empties at
                    // columns 3, 4 and 5 become one cell repeated 3 times.
                    int count = 1;
                    while (column + count < columns
                           && page.ownerAt(row, column + count, columns) < 0)
                        ++count;
                    xml.writeEmptyElement(QStringLiteral("table:table-cell"));
                    if (count > 1)
                        xml.writeAttribute(QStringLiteral("table:number-columns-repeated"),
                                           QString::number(count));
                    column += count;
                    continue;
                }
                const GridCell &cell = page.cells[std::size_t(owner)];
                // Positions from here to the end of the owner's span. A cell at column 2 spanning
                // 3, reached at column 2, gives 3.
                int covered = cell.column + cell.columnSpan - column;
                // Only the owner's top-left position writes the cell itself. In the example the
                // cell is written and 2 covered cells follow; a lower row inside its row span
                // writes all 3 as covered cells.
                if (cell.row == row && cell.column == column) {
                    writeCell(xml, cell);
                    --covered;
                }
                if (covered > 0) {
                    xml.writeEmptyElement(QStringLiteral("table:covered-table-cell"));
                    if (covered > 1)
                        xml.writeAttribute(QStringLiteral("table:number-columns-repeated"),
                                           QString::number(covered));
                }
                // Jumps past the whole span so that covered positions are not visited again.
                column = cell.column + cell.columnSpan;
            }
            xml.writeEndElement();
        }
    }

    void writeCell(QXmlStreamWriter &xml, const GridCell &cell)
    {
        // Numbers are recognised only in spreadsheets; text documents keep every cell as text.
        const std::optional<NumberText> value =
            m_spreadsheet ? NumberText::parse(cell.text) : std::nullopt;
        xml.writeStartElement(QStringLiteral("table:table-cell"));
        xml.writeAttribute(QStringLiteral("table:style-name"),
                           m_styles.cell(CellLook::of(cell, value ? value->decimals : -1)));
        if (cell.columnSpan > 1)
            xml.writeAttribute(QStringLiteral("table:number-columns-spanned"),
                               QString::number(cell.columnSpan));
        if (cell.rowSpan > 1)
            xml.writeAttribute(QStringLiteral("table:number-rows-spanned"),
                               QString::number(cell.rowSpan));
        if (value) {
            xml.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("float"));
            // office:value holds the number with a decimal point, whatever decimal mark the N
            // style displays.
            xml.writeAttribute(QStringLiteral("office:value"), NumberText::plain(value->value));
        } else if (m_spreadsheet && !cell.text.isEmpty()) {
            xml.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("string"));
        }
        // In a spreadsheet the picture's frame goes straight into the cell, before its paragraphs,
        // at the cell's origin.
        if (cell.picture && m_spreadsheet)
            writePicture(xml, *cell.picture);
        // A paragraph per printed line: a spreadsheet cell runs the lines of
        // one paragraph together, whatever breaks they hold.
        if (!cell.text.isEmpty() || (cell.picture && !m_spreadsheet)) {
            const QString paragraphStyle =
                m_spreadsheet ? QString() : m_styles.paragraph(cell.font, cell.hAlign);
            bool first = true;
            // Each line separated by '\n' becomes its own text:p.
            for (const QStringView line : QStringTokenizer(cell.text, QLatin1Char('\n'))) {
                xml.writeStartElement(QStringLiteral("text:p"));
                if (!m_spreadsheet)
                    xml.writeAttribute(QStringLiteral("text:style-name"), paragraphStyle);
                // In a text document the picture sits as a character at the start of the first
                // paragraph only.
                if (first && cell.picture && !m_spreadsheet)
                    writePicture(xml, *cell.picture);
                first = false;
                writeLine(xml, line);
                xml.writeEndElement();
            }
        }
        xml.writeEndElement();
    }

    // Adds the picture's PNG to the package and writes the frame that refers to it. It returns
    // before numbering when there is no PNG, so picture numbers stay consecutive.
    void writePicture(QXmlStreamWriter &xml, const PreparedItem &item)
    {
        // The visible image gives the frame's size; the PNG gives the bytes that are stored.
        const QImage image = PictureItem::visible(item);
        const QByteArray png = PictureItem::png(item);
        if (png.isEmpty())
            return;
        // Pictures are named Pictures/1.png, Pictures/2.png and so on, in the order they are
        // written.
        const QString path = QStringLiteral("Pictures/%1.png").arg(++m_pictures);
        // The pictures wait in a temporary file too: a long result report
        // has a graph on every page.
        if (!m_pictureFile)
            m_pictureFile = openSpool(m_fileName);
        // Flushed now, because the package reads these bytes back from the file only when it
        // writes the archive.
        if (m_pictureFile->write(png) != png.size() || !m_pictureFile->flush())
            spoolFailed(m_fileName, *m_pictureFile);
        std::vector<OdfPackage::Piece> pieces;
        // Each piece is the spool, the offset where this PNG starts and its length. A first PNG of
        // 1200 bytes is (0, 1200), and the next one starts at 1200.
        pieces.emplace_back(m_pictureFile, m_pictureBytes, png.size());
        m_pictureBytes += png.size();
        m_package.add(path, std::move(pieces), QStringLiteral("image/png"));
        xml.writeStartElement(QStringLiteral("draw:frame"));
        xml.writeAttribute(QStringLiteral("draw:style-name"), m_styles.picture(item.frame));
        // An item with no name gets "Picture" and its number, such as Picture3.
        xml.writeAttribute(QStringLiteral("draw:name"),
                           item.name.isEmpty() ? QStringLiteral("Picture%1").arg(m_pictures)
                                               : item.name);
        if (m_spreadsheet) {
            // Spreadsheet frames sit at the cell's origin; text frames flow as a character of the
            // line.
            xml.writeAttribute(QStringLiteral("svg:x"), QStringLiteral("0pt"));
            xml.writeAttribute(QStringLiteral("svg:y"), QStringLiteral("0pt"));
        } else {
            xml.writeAttribute(QStringLiteral("text:anchor-type"), QStringLiteral("as-char"));
        }
        // The size is the visible image's width and height, written through points() like every
        // other length here.
        xml.writeAttribute(QStringLiteral("svg:width"), points(image.width()));
        xml.writeAttribute(QStringLiteral("svg:height"), points(image.height()));
        xml.writeAttribute(QStringLiteral("draw:z-index"), QStringLiteral("0"));
        xml.writeEmptyElement(QStringLiteral("draw:image"));
        xml.writeAttribute(QStringLiteral("xlink:href"), path);
        xml.writeAttribute(QStringLiteral("xlink:type"), QStringLiteral("simple"));
        xml.writeAttribute(QStringLiteral("xlink:show"), QStringLiteral("embed"));
        xml.writeAttribute(QStringLiteral("xlink:actuate"), QStringLiteral("onLoad"));
        xml.writeEndElement();
    }

    // Held by reference, so the PageSource must outlive the writer.
    const PageSource &m_report;
    QString m_fileName;
    bool m_spreadsheet;
    ExportGrid m_grid;
    Styles m_styles;
    OdfPackage &m_package;
    Extent m_extent;
    // Pictures written so far, which is also the last picture's number.
    int m_pictures = 0;
    std::shared_ptr<QFile> m_pictureFile; // the pictures one after the other
    // Bytes already in m_pictureFile, which is where the next PNG starts.
    qint64 m_pictureBytes = 0;
};

// Builds the start of content.xml: the declaration, the root with its namespaces, the font faces
// and the automatic styles. It reads the styles the body named, so it must be called after
// BodyWriter::write. The root is left open; the spooled body and the closing tag follow it.
QByteArray contentHead(const BodyWriter &writer)
{
    QByteArray head;
    QXmlStreamWriter xml(&head);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("office:document-content"));
    declareNamespaces(xml);
    writer.styles().writeFontFaces(xml);
    const std::vector<double> &columns = writer.grid().columns();
    // The table width is the distance between the outermost column edges: edges at 20 and 300 give
    // 280.
    writer.styles().writeAutomatic(xml, columns.back() - columns.front());
    // Writing empty characters makes the writer finish the root's start tag with '>', so the head
    // ends on a complete tag that the body can follow.
    xml.writeCharacters(QString());
    return head;
}

// Builds styles.xml: default text settings, the page layout pm1 and the master page that uses it.
// The page size comes from the first page, or from a fixed default when there are no pages.
QByteArray styles(const PageSource &report, const BodyWriter &writer, bool spreadsheet)
{
    const QSizeF page = report.pageCount() == 0 ? QSizeF(793.7, 1122.5) : report.page(0)->size;
    const std::vector<double> &columns = writer.grid().columns();
    const Extent extent = writer.extent();
    // Text documents: the margins leave the pages' items where they print,
    // with a little room below so a page's table never runs over.
    const double left = spreadsheet ? 37.8 : std::max(0.0, columns.front());
    // A page 793.7 wide with columns from 40 to 750 gives a left margin of 40 and a right margin
    // of 793.7 - 750 - 1 = 42.7; a result below zero becomes zero.
    const double right = spreadsheet ? 37.8 : std::max(0.0, page.width() - columns.back() - 1);
    const double top = spreadsheet ? 37.8 : std::max(0.0, extent.top);
    // The bottom margin leaves room below the lowest item, less 4 units. A page 1122.5 tall whose
    // lowest item ends at 1080 gets 1122.5 - 1080 - 4 = 38.5.
    const double bottom = spreadsheet ? 37.8 : std::max(0.0, page.height() - extent.bottom - 4);

    QByteArray result;
    QXmlStreamWriter xml(&result);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("office:document-styles"));
    declareNamespaces(xml);
    writer.styles().writeFontFaces(xml);
    xml.writeStartElement(QStringLiteral("office:styles"));
    xml.writeStartElement(QStringLiteral("style:default-style"));
    xml.writeAttribute(QStringLiteral("style:family"),
                       spreadsheet ? QStringLiteral("table-cell") : QStringLiteral("paragraph"));
    xml.writeEmptyElement(QStringLiteral("style:text-properties"));
    // Text with no font of its own falls back to Arial in the default style.
    xml.writeAttribute(QStringLiteral("style:font-name"), QStringLiteral("Arial"));
    xml.writeAttribute(QStringLiteral("fo:language"), QStringLiteral("en"));
    xml.writeAttribute(QStringLiteral("fo:country"), QStringLiteral("none"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("office:automatic-styles"));
    xml.writeStartElement(QStringLiteral("style:page-layout"));
    xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("pm1"));
    xml.writeEmptyElement(QStringLiteral("style:page-layout-properties"));
    xml.writeAttribute(QStringLiteral("fo:page-width"), points(page.width()));
    xml.writeAttribute(QStringLiteral("fo:page-height"), points(page.height()));
    xml.writeAttribute(QStringLiteral("style:print-orientation"), QStringLiteral("portrait"));
    xml.writeAttribute(QStringLiteral("fo:margin-left"), points(left));
    xml.writeAttribute(QStringLiteral("fo:margin-right"), points(right));
    xml.writeAttribute(QStringLiteral("fo:margin-top"), points(top));
    xml.writeAttribute(QStringLiteral("fo:margin-bottom"), points(bottom));
    if (spreadsheet) {
        // Every page's columns on the paper's width.
        xml.writeAttribute(QStringLiteral("style:scale-to-X"), QStringLiteral("1"));
        xml.writeAttribute(QStringLiteral("style:scale-to-Y"), QStringLiteral("0"));
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("office:master-styles"));
    xml.writeEmptyElement(QStringLiteral("style:master-page"));
    // "Default" must match the master-page-name that the spreadsheet's ta1 table style gives;
    // "Standard" serves the text document.
    xml.writeAttribute(QStringLiteral("style:name"),
                       spreadsheet ? QStringLiteral("Default") : QStringLiteral("Standard"));
    xml.writeAttribute(QStringLiteral("style:page-layout-name"), QStringLiteral("pm1"));
    xml.writeEndElement();
    xml.writeEndDocument();
    return result;
}

// Builds meta.xml: the generator, the target's name without its last suffix as the title
// (report.v2.ods gives report.v2), the language and the local creation time.
QByteArray meta(const QString &fileName)
{
    QByteArray result;
    QXmlStreamWriter xml(&result);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("office:document-meta"));
    declareNamespaces(xml);
    xml.writeStartElement(QStringLiteral("office:meta"));
    xml.writeTextElement(QStringLiteral("meta:generator"), QStringLiteral("VelmarIdent"));
    xml.writeTextElement(QStringLiteral("dc:title"), QFileInfo(fileName).completeBaseName());
    xml.writeTextElement(QStringLiteral("dc:language"), QStringLiteral("en"));
    xml.writeTextElement(QStringLiteral("meta:creation-date"),
                         QDateTime::currentDateTime().toString(Qt::ISODate));
    xml.writeEndDocument();
    return result;
}

void writePackage(const PageSource &report, const QString &fileName, bool spreadsheet,
                  const ExportProgress &progress)
{
    // The media type passed here is what tells the package apart as a spreadsheet or a text.
    OdfPackage package(spreadsheet
                           ? QStringLiteral("application/vnd.oasis.opendocument.spreadsheet")
                           : QStringLiteral("application/vnd.oasis.opendocument.text"));
    // The writer adds pictures to package while it writes, so their entries exist before
    // content.xml is added.
    BodyWriter writer(report, fileName, spreadsheet, package);
    // The body first, since the styles it uses come before it: into an
    // unnamed temporary file beside the target, so a long report's body is
    // not held in memory; it is read back as the archive is compressed.
    const std::shared_ptr<QFile> body = openSpool(fileName);
    // A body that failed to write or to flush stops the export with the spool's error.
    if (!writer.write(*body, progress) || !body->flush())
        spoolFailed(fileName, *body);
    const QString xmlType = QStringLiteral("text/xml");
    std::vector<OdfPackage::Piece> content;
    // content.xml is three pieces in order: the head built from the collected styles, the spooled
    // body read back from its file, and the literal closing tag for the root that contentHead
    // leaves open.
    content.emplace_back(contentHead(writer));
    content.emplace_back(body);
    content.emplace_back(QByteArrayLiteral("</office:document-content>\n"));
    package.add(QStringLiteral("content.xml"), std::move(content), xmlType);
    package.add(QStringLiteral("styles.xml"), styles(report, writer, spreadsheet), xmlType);
    package.add(QStringLiteral("meta.xml"), meta(fileName), xmlType);
    package.write(fileName);
}

} // namespace

void writeText(const PreparedReport &report, const QString &fileName,
               const ExportProgress &progress)
{
    // The temporary ReportPages lives until writePackage returns, which covers the whole export.
    writePackage(ReportPages(report), fileName, false, progress);
}

void writeSpreadsheet(const PreparedReport &report, const QString &fileName,
                      const ExportProgress &progress)
{
    // Same as writeText, with spreadsheet set.
    writePackage(ReportPages(report), fileName, true, progress);
}

void writeText(const PageSource &pages, const QString &fileName, const ExportProgress &progress)
{
    // Overloads for any PageSource, passed through unchanged.
    writePackage(pages, fileName, false, progress);
}

void writeSpreadsheet(const PageSource &pages, const QString &fileName,
                      const ExportProgress &progress)
{
    writePackage(pages, fileName, true, progress);
}

} // namespace OdfExport
