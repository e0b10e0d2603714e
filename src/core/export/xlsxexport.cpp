#include "xlsxexport.h"

#include "celllooks.h"
#include "exportgrid.h"
#include "exportunits.h"
#include "librarymessages.h"
#include "libraryoutput.h"
#include "numbertext.h"
#include "pictureitem.h"
#include "pointlocale.h"
#include "reporterror.h"

#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <optional>
#include <vector>
#include <xlsxwriter.h>

namespace XlsxExport {

namespace {

// Excel holds at most 1023 manual page breaks in a sheet.
constexpr std::size_t MaxPageBreaks = 1023;
constexpr uint8_t PaperA4 = 9;
// Arial's metrics; LibreOffice shows it as Liberation Sans.
constexpr const char *DefaultFont = "Arial";

lxw_color_t rgb(const QColor &color)
{
    return lxw_color_t(color.rgb() & 0xffffff);
}

uint8_t border(const ReportFrame &frame, int side)
{
    if (!(frame.sides & side))
        return LXW_BORDER_NONE;
    switch (frameWeight(frame)) {
    case 1:
        return LXW_BORDER_THIN;
    case 2:
        return LXW_BORDER_MEDIUM;
    default:
        return LXW_BORDER_THICK;
    }
}

class Formats
{
public:
    explicit Formats(lxw_workbook *workbook)
        : m_workbook(workbook)
    {
    }

    lxw_format *format(const CellLook &look)
    {
        const int id = m_looks.id(look);
        if (std::size_t(id) < m_formats.size())
            return m_formats[std::size_t(id)];
        lxw_format *format = workbook_add_format(m_workbook);
        const QByteArray family = look.font.family.toUtf8();
        format_set_font_name(format, family.constData());
        format_set_font_size(format, ExportUnits::toPoints(look.font.size));
        format_set_font_color(format, rgb(look.font.color));
        if (look.font.bold)
            format_set_bold(format);
        format_set_align(format, look.hAlign == CellStyle::HAlign::Center  ? LXW_ALIGN_CENTER
                                 : look.hAlign == CellStyle::HAlign::Right ? LXW_ALIGN_RIGHT
                                                                           : LXW_ALIGN_LEFT);
        format_set_align(format,
                         look.vAlign == CellStyle::VAlign::Center   ? LXW_ALIGN_VERTICAL_CENTER
                         : look.vAlign == CellStyle::VAlign::Bottom ? LXW_ALIGN_VERTICAL_BOTTOM
                                                                    : LXW_ALIGN_VERTICAL_TOP);
        if (look.wrap)
            format_set_text_wrap(format);
        if (look.fill.isValid()) {
            format_set_pattern(format, LXW_PATTERN_SOLID);
            format_set_bg_color(format, rgb(look.fill));
        }
        if (look.frame.sides != 0) {
            const lxw_color_t colour = rgb(look.frame.color);
            format_set_left(format, border(look.frame, ReportFrame::Left));
            format_set_top(format, border(look.frame, ReportFrame::Top));
            format_set_right(format, border(look.frame, ReportFrame::Right));
            format_set_bottom(format, border(look.frame, ReportFrame::Bottom));
            format_set_left_color(format, colour);
            format_set_top_color(format, colour);
            format_set_right_color(format, colour);
            format_set_bottom_color(format, colour);
        }
        if (look.decimals >= 0) {
            const QByteArray pattern = NumberText{0, look.decimals}.format().toLatin1();
            format_set_num_format(format, pattern.constData());
        }
        m_formats.push_back(format);
        return format;
    }

private:
    lxw_workbook *m_workbook;
    CellLooks m_looks;
    std::vector<lxw_format *> m_formats;
};

// A cell the library refused: in constant-memory mode a cell of a row above
// the one being written would be lost.
void check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        throw ReportError(QStringLiteral("Ячейка листа Excel не записана"),
                          QString::fromUtf8(lxw_strerror(error)));
}

// One page's rows from sheet row first on. The workbook keeps only the row
// being written (constant memory) and refuses cells of the rows before it, so
// everything goes in row order: each row's height, then every place of the
// row: a cell's value at its top-left corner, and the blank cells of its
// format that a merged range covers (as the library fills a range). A merged
// range is recorded in its last row, where the blanks the library writes for
// it land in the open row and those of the rows above are refused, having
// been written already.
void writePage(lxw_worksheet *sheet, const GridPage &page, int columns, lxw_row_t first,
               Formats &formats)
{
    std::vector<std::optional<NumberText>> values(page.cells.size());
    std::vector<lxw_format *> cellFormats(page.cells.size());
    std::vector<std::vector<std::size_t>> rangesEnding(std::size_t(page.rowCount()));
    for (std::size_t i = 0; i < page.cells.size(); ++i) {
        const GridCell &cell = page.cells[i];
        values[i] = NumberText::parse(cell.text);
        cellFormats[i] = formats.format(CellLook::of(cell, values[i] ? values[i]->decimals : -1));
        if (cell.rowSpan > 1 || cell.columnSpan > 1)
            rangesEnding[std::size_t(cell.row + cell.rowSpan - 1)].push_back(i);
    }
    for (int row = 0; row < page.rowCount(); ++row) {
        const lxw_row_t sheetRow = first + lxw_row_t(row);
        check(worksheet_set_row(sheet, sheetRow, ExportUnits::toPoints(page.rowHeight(row)),
                                nullptr));
        for (const std::size_t i : rangesEnding[std::size_t(row)]) {
            const GridCell &cell = page.cells[i];
            const auto column = lxw_col_t(cell.column);
            check(worksheet_merge_range(sheet, first + lxw_row_t(cell.row), column, sheetRow,
                                        column + lxw_col_t(cell.columnSpan - 1), "",
                                        cellFormats[i]));
        }
        for (int column = 0; column < columns; ++column) {
            const int owner = page.ownerAt(row, column, columns);
            if (owner < 0)
                continue;
            const auto i = std::size_t(owner);
            const GridCell &cell = page.cells[i];
            lxw_format *format = cellFormats[i];
            const auto sheetColumn = lxw_col_t(column);
            if (cell.row != row || cell.column != column) {
                check(worksheet_write_blank(sheet, sheetRow, sheetColumn, format));
            } else if (values[i]) {
                check(
                    worksheet_write_number(sheet, sheetRow, sheetColumn, values[i]->value, format));
            } else if (!cell.text.isEmpty()) {
                const QByteArray text = cell.text.toUtf8();
                check(
                    worksheet_write_string(sheet, sheetRow, sheetColumn, text.constData(), format));
            } else {
                check(worksheet_write_blank(sheet, sheetRow, sheetColumn, format));
            }
        }
    }
}

struct WorkbookCloser {
    void operator()(lxw_workbook *workbook) const
    {
        if (workbook)
            workbook_close(workbook);
    }
};

} // namespace

void write(const PageSource &report, const QString &fileName, const ExportProgress &progress)
{
    LibraryOutput output(fileName);
    // The library's own "[ERROR] …" lines get the program's form; this ends
    // after the workbook is closed.
    const LibraryMessages messages("libxlsxwriter");
    const QByteArray path = output.libraryPath();
    // The library prints its numbers with printf: with a decimal point only
    // in the C locale.
    const PointLocale point;
    if (!point.active())
        output.fail(QStringLiteral("недостаточно памяти"));
    // The library's own temporary files lie in the target's folder too: a
    // full /tmp must not cut the sheet short, and a folder that cannot take
    // them cannot take the workbook either.
    QByteArray folder = output.libraryFolder();
    lxw_workbook_options options{};
    options.tmpdir = folder.data();
    // The sheet's rows go to the library's temporary file as they are
    // written, so a long report is not held in memory.
    options.constant_memory = LXW_TRUE;
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
        workbook_new_opt(path.constData(), &options));
    if (!workbook)
        output.fail(QStringLiteral("библиотека libxlsxwriter не начала книгу"));
    // The workbook's default font is the one of empty cells and the unit of
    // column widths: the report's family, not the library's Calibri, which a
    // reader without it replaces with wider letters, widening every column.
    if (lxw_format *normal = STAILQ_FIRST(workbook->formats))
        format_set_font_name(normal, DefaultFont);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook.get(), "Отчет");

    const QByteArray title = QFileInfo(fileName).completeBaseName().toUtf8();
    lxw_doc_properties properties{};
    properties.title = const_cast<char *>(title.constData());
    properties.author = const_cast<char *>("VelmarIdent");
    workbook_set_properties(workbook.get(), &properties);

    const ExportGrid grid(report);
    for (int column = 0; column < grid.columnCount(); ++column)
        worksheet_set_column_pixels(sheet, lxw_col_t(column), lxw_col_t(column),
                                    uint32_t(std::lround(grid.columnWidth(column))), nullptr);
    worksheet_gridlines(sheet, LXW_HIDE_ALL_GRIDLINES);
    worksheet_set_paper(sheet, PaperA4);
    worksheet_set_portrait(sheet);
    worksheet_fit_to_pages(sheet, 1, 0);
    if (!grid.columns().empty() && report.pageCount() > 0) {
        // The page's own margins: the space the first page leaves around its
        // items.
        const GridPage first = grid.page(0);
        const QSizeF size = report.page(0)->size;
        const double left = grid.columns().front() / 96.0;
        const double right = std::max(0.0, size.width() - grid.columns().back()) / 96.0;
        const double top = first.rows.empty() ? 0.4 : first.rows.front() / 96.0;
        const double bottom =
            first.rows.empty() ? 0.4 : std::max(0.0, size.height() - first.rows.back()) / 96.0;
        worksheet_set_margins(sheet, left, right, top, bottom);
    }

    Formats formats(workbook.get());
    std::vector<lxw_row_t> breaks;
    lxw_row_t first = 0;
    for (int index = 0; index < report.pageCount(); ++index) {
        const GridPage page = grid.page(index);
        if (first + lxw_row_t(page.rowCount()) > LXW_ROW_MAX)
            throw ReportError(QStringLiteral("Отчет не помещается на лист Excel: больше %1 строк")
                                  .arg(LXW_ROW_MAX));
        if (index > 0 && breaks.size() < MaxPageBreaks)
            breaks.push_back(first);
        writePage(sheet, page, grid.columnCount(), first, formats);
        for (const GridCell &cell : page.cells) {
            if (!cell.picture)
                continue;
            // The library keeps a copy of its own until the workbook is written.
            const QByteArray png = PictureItem::png(*cell.picture);
            if (png.isEmpty())
                continue;
            lxw_image_options options{};
            options.x_scale = 1;
            options.y_scale = 1;
            options.object_position = LXW_OBJECT_MOVE_DONT_SIZE;
            worksheet_insert_image_buffer_opt(
                sheet, first + lxw_row_t(cell.row), lxw_col_t(cell.column),
                reinterpret_cast<const unsigned char *>(png.constData()), std::size_t(png.size()),
                &options);
        }
        first += lxw_row_t(page.rowCount());
        progress.pageDone(index + 1, report.pageCount());
    }
    if (!breaks.empty()) {
        breaks.push_back(0);
        worksheet_set_h_pagebreaks(sheet, breaks.data());
    }

    // The system's reason (a full disk) where there is one, else the library's.
    errno = 0;
    const lxw_error error = workbook_close(workbook.release());
    const int systemError = errno;
    if (error != LXW_NO_ERROR)
        output.fail(systemError != 0 ? qt_error_string(systemError)
                                     : QString::fromUtf8(lxw_strerror(error)));
    output.commit();
}

void write(const PreparedReport &report, const QString &fileName, const ExportProgress &progress)
{
    write(ReportPages(report), fileName, progress);
}

} // namespace XlsxExport
