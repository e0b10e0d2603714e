#include "spreadsheetmlexport.h"

#include "celllooks.h"
#include "checkedsavefile.h"
#include "exportgrid.h"
#include "exportunits.h"
#include "filewriteerror.h"
#include "numbertext.h"
#include "reporterror.h"
#include "spoolfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QXmlStreamWriter>
#include <cerrno>
#include <cstdio>

namespace SpreadsheetMlExport {

namespace {

QString number(double value)
{
    return QString::number(value, 'f', 2);
}

const char *horizontal(CellStyle::HAlign align)
{
    switch (align) {
    case CellStyle::HAlign::Center:
        return "Center";
    case CellStyle::HAlign::Right:
        return "Right";
    default:
        return "Left";
    }
}

const char *vertical(CellStyle::VAlign align)
{
    switch (align) {
    case CellStyle::VAlign::Center:
        return "Center";
    case CellStyle::VAlign::Bottom:
        return "Bottom";
    default:
        return "Top";
    }
}

void writeStyle(QXmlStreamWriter &xml, const CellLook &look, int id)
{
    xml.writeStartElement(QStringLiteral("Style"));
    xml.writeAttribute(QStringLiteral("ss:ID"), QStringLiteral("s%1").arg(id));
    xml.writeEmptyElement(QStringLiteral("Alignment"));
    xml.writeAttribute(QStringLiteral("ss:Horizontal"), QLatin1String(horizontal(look.hAlign)));
    xml.writeAttribute(QStringLiteral("ss:Vertical"), QLatin1String(vertical(look.vAlign)));
    if (look.wrap)
        xml.writeAttribute(QStringLiteral("ss:WrapText"), QStringLiteral("1"));
    if (look.frame.sides != 0) {
        xml.writeStartElement(QStringLiteral("Borders"));
        const std::pair<int, const char *> sides[] = {{ReportFrame::Left, "Left"},
                                                      {ReportFrame::Top, "Top"},
                                                      {ReportFrame::Right, "Right"},
                                                      {ReportFrame::Bottom, "Bottom"}};
        for (const auto &[side, name] : sides) {
            if (!(look.frame.sides & side))
                continue;
            xml.writeEmptyElement(QStringLiteral("Border"));
            xml.writeAttribute(QStringLiteral("ss:Position"), QLatin1String(name));
            xml.writeAttribute(QStringLiteral("ss:LineStyle"), QStringLiteral("Continuous"));
            xml.writeAttribute(QStringLiteral("ss:Weight"),
                               QString::number(frameWeight(look.frame)));
            xml.writeAttribute(QStringLiteral("ss:Color"), ExportUnits::hex(look.frame.color));
        }
        xml.writeEndElement();
    }
    xml.writeEmptyElement(QStringLiteral("Font"));
    xml.writeAttribute(QStringLiteral("ss:FontName"), look.font.family);
    xml.writeAttribute(QStringLiteral("x:CharSet"), QStringLiteral("204"));
    xml.writeAttribute(QStringLiteral("ss:Size"), number(ExportUnits::toPoints(look.font.size)));
    xml.writeAttribute(QStringLiteral("ss:Color"), ExportUnits::hex(look.font.color));
    if (look.font.bold)
        xml.writeAttribute(QStringLiteral("ss:Bold"), QStringLiteral("1"));
    if (look.fill.isValid()) {
        xml.writeEmptyElement(QStringLiteral("Interior"));
        xml.writeAttribute(QStringLiteral("ss:Color"), ExportUnits::hex(look.fill));
        xml.writeAttribute(QStringLiteral("ss:Pattern"), QStringLiteral("Solid"));
    }
    if (look.decimals >= 0) {
        xml.writeEmptyElement(QStringLiteral("NumberFormat"));
        xml.writeAttribute(QStringLiteral("ss:Format"), NumberText{0, look.decimals}.format());
    }
    xml.writeEndElement();
}

// The rows of one page; the styles they use are collected in looks. With
// footer, only the page footer's named texts (what the report is: its
// catalogue, the facts of a result), which end the sheet.
void writePage(QXmlStreamWriter &xml, const GridPage &page, CellLooks &looks, bool footer = false)
{
    // What the sheet keeps: no page footer, no picture.
    auto kept = [footer](const GridCell &cell) {
        if (cell.picture)
            return false;
        return footer ? cell.pageFooter && !cell.name.isEmpty() && !cell.text.isEmpty()
                      : !cell.pageFooter;
    };
    std::vector<bool> used(std::size_t(page.rowCount()), false);
    for (const GridCell &cell : page.cells)
        if (kept(cell))
            for (int r = cell.row; r < cell.row + cell.rowSpan; ++r)
                used[std::size_t(r)] = true;

    std::size_t next = 0;
    for (int row = 0; row < page.rowCount(); ++row) {
        if (!used[std::size_t(row)]) {
            while (next < page.cells.size() && page.cells[next].row == row)
                ++next;
            continue;
        }
        xml.writeStartElement(QStringLiteral("Row"));
        xml.writeAttribute(QStringLiteral("ss:AutoFitHeight"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("ss:Height"),
                           number(ExportUnits::toPoints(page.rowHeight(row))));
        for (; next < page.cells.size() && page.cells[next].row == row; ++next) {
            const GridCell &cell = page.cells[next];
            if (!kept(cell))
                continue;
            const std::optional<NumberText> value = NumberText::parse(cell.text);
            const int style = looks.id(CellLook::of(cell, value ? value->decimals : -1));
            xml.writeStartElement(QStringLiteral("Cell"));
            xml.writeAttribute(QStringLiteral("ss:Index"), QString::number(cell.column + 1));
            if (cell.columnSpan > 1)
                xml.writeAttribute(QStringLiteral("ss:MergeAcross"),
                                   QString::number(cell.columnSpan - 1));
            if (cell.rowSpan > 1)
                xml.writeAttribute(QStringLiteral("ss:MergeDown"),
                                   QString::number(cell.rowSpan - 1));
            xml.writeAttribute(QStringLiteral("ss:StyleID"), QStringLiteral("s%1").arg(style));
            if (!cell.text.isEmpty()) {
                xml.writeStartElement(QStringLiteral("Data"));
                xml.writeAttribute(QStringLiteral("ss:Type"),
                                   value ? QStringLiteral("Number") : QStringLiteral("String"));
                xml.writeCharacters(value ? NumberText::plain(value->value) : cell.text);
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
}

} // namespace

void write(const PageSource &report, const QString &fileName, const ExportProgress &progress)
{
    const ExportGrid grid(report);
    CellLooks looks;

    // The rows first, since the styles they use come before them in the
    // file: into an unnamed temporary file beside the target (gone with the
    // process, however it ends), so a long report's rows are not held in
    // memory.
    QFile rows;
    std::FILE *spool = SpoolFile::open(fileName);
    // Its failures are the target's: a full disk there stops both alike.
    if (!spool || !rows.open(spool, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        const QString reason = qt_error_string(errno);
        if (spool)
            std::fclose(spool);
        throw FileWriteError(QStringLiteral("Невозможно создать файл \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(fileName), reason));
    }
    {
        QXmlStreamWriter xml(&rows);
        xml.setAutoFormatting(true);
        for (int page = 0; page < report.pageCount(); ++page) {
            writePage(xml, grid.page(page), looks);
            progress.pageDone(page + 1, report.pageCount());
        }
        // The footers leave out the page numbers but not what the report is.
        if (report.pageCount() > 0)
            writePage(xml, grid.page(report.pageCount() - 1), looks, true);
        if (xml.hasError() || !rows.flush())
            throw FileWriteError(QStringLiteral("Невозможно записать файл \"%1\": %2")
                                     .arg(QDir::toNativeSeparators(fileName), rows.errorString()));
    }

    QByteArray head;
    QXmlStreamWriter xml(&head);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeProcessingInstruction(QStringLiteral("mso-application"),
                                   QStringLiteral("progid=\"Excel.Sheet\""));
    xml.writeStartElement(QStringLiteral("Workbook"));
    xml.writeAttribute(QStringLiteral("xmlns"),
                       QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet"));
    xml.writeAttribute(QStringLiteral("xmlns:o"),
                       QStringLiteral("urn:schemas-microsoft-com:office:office"));
    xml.writeAttribute(QStringLiteral("xmlns:x"),
                       QStringLiteral("urn:schemas-microsoft-com:office:excel"));
    xml.writeAttribute(QStringLiteral("xmlns:ss"),
                       QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet"));
    xml.writeAttribute(QStringLiteral("xmlns:html"),
                       QStringLiteral("http://www.w3.org/TR/REC-html40"));

    xml.writeStartElement(QStringLiteral("DocumentProperties"));
    xml.writeAttribute(QStringLiteral("xmlns"),
                       QStringLiteral("urn:schemas-microsoft-com:office:office"));
    xml.writeTextElement(QStringLiteral("Author"), QStringLiteral("PelorinWin"));
    xml.writeTextElement(QStringLiteral("Created"),
                         QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("Styles"));
    xml.writeStartElement(QStringLiteral("Style"));
    xml.writeAttribute(QStringLiteral("ss:ID"), QStringLiteral("Default"));
    xml.writeAttribute(QStringLiteral("ss:Name"), QStringLiteral("Normal"));
    xml.writeEmptyElement(QStringLiteral("Font"));
    xml.writeAttribute(QStringLiteral("ss:FontName"), QStringLiteral("Arial"));
    xml.writeAttribute(QStringLiteral("x:CharSet"), QStringLiteral("204"));
    xml.writeEndElement();
    for (std::size_t i = 0; i < looks.all().size(); ++i)
        writeStyle(xml, looks.all()[i], int(i));
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("Worksheet"));
    xml.writeAttribute(QStringLiteral("ss:Name"), QStringLiteral("Отчет"));
    xml.writeStartElement(QStringLiteral("Table"));
    xml.writeAttribute(QStringLiteral("x:FullColumns"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("x:FullRows"), QStringLiteral("1"));
    for (int column = 0; column < grid.columnCount(); ++column) {
        xml.writeEmptyElement(QStringLiteral("Column"));
        xml.writeAttribute(QStringLiteral("ss:AutoFitWidth"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("ss:Width"),
                           number(ExportUnits::toPoints(grid.columnWidth(column))));
    }
    // The table stays open: the rows follow, then the closing tags.
    xml.writeCharacters(QString());

    CheckedSaveFile file(fileName);
    file.create();
    file.write(head);
    rows.seek(0);
    for (QByteArray block = rows.read(1 << 20); !block.isEmpty(); block = rows.read(1 << 20))
        file.write(block);
    if (!rows.atEnd())
        throw ReportError(QStringLiteral("Не удалось прочитать временный файл строк таблицы"),
                          rows.errorString());
    file.write(
        QByteArrayLiteral("\n  </Table>\n"
                          "  <WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">\n"
                          "   <PageSetup>\n"
                          "    <Layout x:Orientation=\"Portrait\"/>\n"
                          "   </PageSetup>\n"
                          "   <DoNotDisplayGridlines/>\n"
                          "  </WorksheetOptions>\n"
                          " </Worksheet>\n"
                          "</Workbook>\n"));
    file.commit();
}

void write(const PreparedReport &report, const QString &fileName, const ExportProgress &progress)
{
    write(ReportPages(report), fileName, progress);
}

} // namespace SpreadsheetMlExport
