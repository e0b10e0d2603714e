/*
 * Finds the doubles that 16 significant digits do not read back and patches their stored text in a
 * finished workbook. keptByLibrary tests a value by writing and reading it back, and reference
 * turns 0-based coordinates into A1-style names. rewrite makes one forward pass over the sheet XML
 * and replaces the <v> text of each listed cell. restore opens the workbook with libzip, rewrites
 * one sheet entry and writes the archive back. Cells must come in sheet order, because each search
 * starts where the previous cell ended.
 */
#include "xlsxexactnumbers.h"

#include <QFile>

#include <zip.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

namespace XlsxExactNumbers {

namespace {

// Discarding on every early return leaves the workbook file as libxlsxwriter wrote it.
struct ArchiveDiscard {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

QString zipReason(zip_t *archive)
{
    return QString::fromLocal8Bit(zip_error_strerror(zip_get_error(archive)));
}

} // namespace

bool keptByLibrary(double value)
{
    if (!std::isfinite(value))
        return true; // nothing to keep: the table never holds one
    // "%.16G" without the locale: the same digits.
    char text[40];
    // The "general" form with precision 16 matches "%.16G" but ignores the locale. For 0.1 + 0.2
    // it gives "0.3", which reads back as a different double, so the result is false.
    const auto written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 16);
    double back = 0;
    std::from_chars(text, written.ptr, back);
    return back == value;
}

QByteArray reference(int row, int column)
{
    QByteArray letters;
    // Bijective base 26: column 0 gives "A", column 25 gives "Z", and column 26 gives "AA" (c = 27
    // makes 'A', then c = 1 makes 'A').
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(char('A' + (c - 1) % 26));
    return letters + QByteArray::number(row + 1);
}

QByteArray rewrite(const QByteArray &xml, const std::vector<Cell> &cells)
{
    QByteArray out;
    out.reserve(xml.size() + qsizetype(cells.size()) * 2);
    qsizetype from = 0;
    for (const Cell &cell : cells) {
        // The closing quote keeps "A1" from matching "A10".
        const QByteArray start = "<c r=\"" + reference(cell.row, cell.column) + '"';
        // The search starts after the previous cell, so a cell listed out of order is not found
        // and the whole rewrite comes back empty.
        const qsizetype at = xml.indexOf(start, from);
        const qsizetype open = at < 0 ? -1 : xml.indexOf('>', at);
        // A self-closing <c …/> holds no value, so it counts as a missing number.
        if (open < 0 || xml.at(open - 1) == '/') // an empty cell holds no number
            return {};
        const qsizetype end = xml.indexOf("</c>", open);
        const qsizetype value = xml.indexOf("<v>", open);
        const qsizetype valueEnd = value < 0 ? -1 : xml.indexOf("</v>", value);
        // The <v> found must lie inside this cell; otherwise it belongs to a later cell.
        if (end < 0 || value < 0 || valueEnd < 0 || valueEnd > end)
            return {};
        char text[40];
        // Without a precision, to_chars writes the shortest text that reads back as exactly the
        // same double.
        const auto written = std::to_chars(text, text + sizeof text, cell.value);
        // Copies the XML up to and including "<v>", then the new digits. Setting from to "</v>"
        // makes the next copy resume there.
        out.append(xml.constData() + from, value + 3 - from);
        out.append(text, written.ptr - text);
        from = valueEnd;
    }
    out.append(xml.constData() + from, xml.size() - from);
    return out;
}

QString restore(const QString &path, const char *sheetEntry, const std::vector<Cell> &cells)
{
    // With nothing to patch, the file is not opened at all, and success is reported.
    if (cells.empty())
        return {};
    int error = 0;
    std::unique_ptr<zip_t, ArchiveDiscard> archive(
        zip_open(QFile::encodeName(path).constData(), 0, &error));
    if (!archive) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        const QString text = QString::fromLocal8Bit(zip_error_strerror(&reason));
        zip_error_fini(&reason);
        return text;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    const zip_int64_t index = zip_name_locate(archive.get(), sheetEntry, 0);
    // The entry's size must be known, because the buffer is allocated from it.
    if (index < 0 || zip_stat_index(archive.get(), zip_uint64_t(index), 0, &stat) != 0
        || !(stat.valid & ZIP_STAT_SIZE))
        return QStringLiteral("the workbook lacks its sheet");
    // The sheet as libxlsxwriter wrote it: its size comes from the file this
    // run has just written.
    QByteArray xml(qsizetype(stat.size), Qt::Uninitialized);
    zip_file_t *file = zip_fopen_index(archive.get(), zip_uint64_t(index), 0);
    if (!file)
        return zipReason(archive.get());
    const zip_int64_t got = zip_fread(file, xml.data(), stat.size);
    zip_fclose(file);
    // A short read counts as a failure just like an error does.
    if (got < 0 || zip_uint64_t(got) != stat.size)
        return zipReason(archive.get());
    const QByteArray rewritten = rewrite(xml, cells);
    if (rewritten.isEmpty())
        return QStringLiteral("a number cell is missing from the workbook");
    zip_source_t *source =
        zip_source_buffer(archive.get(), rewritten.constData(), zip_uint64_t(rewritten.size()), 0);
    if (!source)
        return zipReason(archive.get());
    // Until the replace succeeds, the source still belongs to this code and must be freed here.
    if (zip_file_replace(archive.get(), zip_uint64_t(index), source, 0) != 0) {
        zip_source_free(source);
        return zipReason(archive.get());
    }
    // zip_close reads the source while it writes; rewritten lives until then.
    if (zip_close(archive.get()) != 0)
        return zipReason(archive.get());
    // A successful zip_close frees the archive, so releasing it here keeps it from being discarded
    // a second time.
    archive.release();
    return {};
}

} // namespace XlsxExactNumbers
