// The summary table as an XLSX workbook: the rows on the first sheet with a
// bold, frozen header, an autofilter and column widths that fit; numbers and
// times stored as numbers and dates; the facts of the run on the sheet
// "Сведения". libxlsxwriter writes a whole file of its own at the end, so it
// writes into a temporary file beside the target, whose bytes then go through
// the checked save: the earlier file is replaced only by a complete one.
#include "checkedsavefile.h"
#include "filewriteerror.h"
#include "librarymessages.h"
#include "summarytable.h"
#include "xlsxexactnumbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <clocale>
#include <memory>
#include <string>

namespace SummaryXlsx {

namespace {

// Excel keeps at most this many characters in a cell.
constexpr qsizetype MaxCellText = 32767;
// Columns grow with their texts up to this many characters.
constexpr int MaxColumnWidth = 70;

[[noreturn]] void fail(const QString &path, const QString &reason)
{
    throw FileWriteError(QStringLiteral("Невозможно записать файл \"%1\": %2")
                             .arg(QDir::toNativeSeparators(path), reason));
}

class Sheet
{
public:
    Sheet(lxw_worksheet *sheet, int columns)
        : m_sheet(sheet)
        , m_widths(std::size_t(columns), 0)
    {
    }

    void text(int row, int column, const QString &text, lxw_format *format = nullptr)
    {
        if (text.isEmpty())
            return;
        QString kept =
            text.size() > MaxCellText ? text.left(MaxCellText - 1) + QChar(0x2026) : text;
        check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column),
                                     kept.toUtf8().constData(), format));
        widen(column, int(std::min<qsizetype>(kept.size(), MaxColumnWidth)));
    }

    void number(int row, int column, double value, lxw_format *format, int shownWidth)
    {
        check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, format));
        if (!XlsxExactNumbers::keptByLibrary(value))
            m_inexact.push_back({row, column, value});
        widen(column, shownWidth);
    }
    // The numbers written so far that the library stores with too few digits,
    // in the order of the sheet.
    const std::vector<XlsxExactNumbers::Cell> &inexact() const { return m_inexact; }

    void dateTime(int row, int column, const QDate &date, const QTime &time, lxw_format *format)
    {
        if (!date.isValid() || !time.isValid())
            return;
        if (date.year() < 1900) { // before the first day a spreadsheet date can hold
            text(row, column,
                 date.toString(Qt::ISODate) + QLatin1Char(' ')
                     + time.toString(QStringLiteral("HH:mm:ss")));
            return;
        }
        lxw_datetime value{date.year(), date.month(),  date.day(),
                           time.hour(), time.minute(), double(time.second())};
        check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &value, format));
        widen(column, 19);
    }

    void fitColumns()
    {
        for (std::size_t c = 0; c < m_widths.size(); ++c)
            worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), m_widths[c] + 2.0, nullptr);
    }

    QString firstError() const { return m_error; }

private:
    void widen(int column, int width)
    {
        int &current = m_widths[std::size_t(column)];
        current = std::max(current, width);
    }
    void check(lxw_error error)
    {
        if (error != LXW_NO_ERROR && m_error.isEmpty())
            m_error = QString::fromUtf8(lxw_strerror(error));
    }

    lxw_worksheet *m_sheet;
    std::vector<int> m_widths;
    std::vector<XlsxExactNumbers::Cell> m_inexact;
    QString m_error;
};

void fillRows(Sheet &sheet, lxw_worksheet *worksheet, lxw_format *bold, lxw_format *date,
              lxw_format *rms, const std::vector<SummaryTable::Row> &rows)
{
    const QStringList captions = SummaryTable::captions();
    for (int c = 0; c < captions.size(); ++c)
        sheet.text(0, c, captions.at(c), bold);
    int r = 1;
    for (const SummaryTable::Row &row : rows) {
        sheet.text(r, 0, row.file);
        sheet.dateTime(r, 1, row.analysisDate, row.analysisTime, date);
        sheet.text(r, 2, row.operatorName);
        sheet.text(r, 3, row.samplePlace);
        sheet.text(r, 4, row.sample);
        sheet.text(r, 5, row.type);
        sheet.text(r, 6, row.closestGrade);
        if (row.closestNumber > 0)
            sheet.number(r, 7, row.closestNumber, nullptr, 4);
        if (row.rms)
            sheet.number(r, 8, *row.rms, rms, 10);
        sheet.number(r, 9, row.matchCount, nullptr, 4);
        sheet.text(r, 10, row.otherGrades);
        sheet.text(r, 11, row.status);
        sheet.text(r, 12, row.sha256);
        sheet.text(r, 13, row.nearestGrade);
        sheet.text(r, 14, row.failedDemands);
        ++r;
    }
    sheet.fitColumns();
    worksheet_freeze_panes(worksheet, 1, 0);
    worksheet_autofilter(worksheet, 0, 0, lxw_row_t(std::max(r - 1, 1)),
                         lxw_col_t(captions.size() - 1));
}

void fillFacts(Sheet &sheet, lxw_format *bold, const RunFacts &facts)
{
    sheet.text(0, 0, QStringLiteral("Сведение"), bold);
    sheet.text(0, 1, QStringLiteral("Значение"), bold);
    int r = 1;
    for (const RunFacts::Fact &fact : facts.captioned()) {
        sheet.text(r, 0, fact.caption);
        sheet.text(r, 1, fact.text);
        ++r;
    }
    sheet.fitColumns();
}

// The finished workbook from libxlsxwriter's file into the checked save.
void commitCopy(const QString &from, const QString &path)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        fail(path, source.errorString());
    CheckedSaveFile target(path);
    target.create();
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(block.data(), block.size());
        if (got < 0)
            fail(path, source.errorString());
        if (got == 0)
            break;
        target.write(block.constData(), got);
    }
    target.commit();
}

// The C library's numbers with a decimal point while it lives: libxlsxwriter
// prints them with the C library, and the tool runs in the user's locale,
// where the point may be a comma that no spreadsheet reads in a number.
class PointLocale
{
public:
    PointLocale()
        : m_saved(std::setlocale(LC_NUMERIC, nullptr))
    {
        std::setlocale(LC_NUMERIC, "C");
    }
    ~PointLocale() { std::setlocale(LC_NUMERIC, m_saved.c_str()); }
    PointLocale(const PointLocale &) = delete;
    PointLocale &operator=(const PointLocale &) = delete;

private:
    const std::string m_saved;
};

} // namespace

void write(const QString &path, const std::vector<SummaryTable::Row> &rows, const RunFacts &facts)
{
    // The temporary file lies in the target's folder: a folder that cannot
    // take it cannot take the table either, and it never fills another disk.
    const QFileInfo info(path);
    QTemporaryFile temporary(
        info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.tmp").arg(info.fileName())));
    if (!temporary.open())
        fail(path, temporary.errorString());
    temporary.close();
    const QByteArray temporaryName = QFile::encodeName(temporary.fileName());

    const PointLocale point;
    // The library's own "[ERROR] …" lines get the tool's prefix.
    const LibraryMessages messages("libxlsxwriter");
    lxw_workbook *workbook = workbook_new(temporaryName.constData());
    if (!workbook)
        fail(path, QStringLiteral("the workbook cannot be started"));
    lxw_worksheet *results = workbook_add_worksheet(workbook, "Результаты");
    lxw_worksheet *about = workbook_add_worksheet(workbook, "Сведения");
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format *date = workbook_add_format(workbook);
    format_set_num_format(date, "dd.mm.yyyy hh:mm:ss");
    lxw_format *rms = workbook_add_format(workbook);
    format_set_num_format(rms, "0.0######");

    Sheet resultSheet(results, int(SummaryTable::captions().size()));
    fillRows(resultSheet, results, bold, date, rms, rows);
    Sheet aboutSheet(about, 2);
    fillFacts(aboutSheet, bold, facts);
    const lxw_error closed = workbook_close(workbook); // frees the workbook in any case
    if (!resultSheet.firstError().isEmpty())
        fail(path, resultSheet.firstError());
    if (!aboutSheet.firstError().isEmpty())
        fail(path, aboutSheet.firstError());
    if (closed != LXW_NO_ERROR)
        fail(path, QString::fromUtf8(lxw_strerror(closed)));
    const QString restored = XlsxExactNumbers::restore(
        temporary.fileName(), "xl/worksheets/sheet1.xml", resultSheet.inexact());
    if (!restored.isEmpty())
        fail(path, restored);
    commitCopy(temporary.fileName(), path);
}

} // namespace SummaryXlsx
