/*
 * Supplies report pages to the writers, either straight from a prepared report or from a spool
 * file. PageSpool::add encodes a page with QDataStream and appends it as a record: an 8-byte
 * length followed by the bytes. It also remembers where each record starts. page() seeks to that
 * offset, reads the record back under the same mutex and decodes it into a new PreparedPage.
 * Pictures are not written to the file; each stays in m_pictures and the record stores its index.
 */
#include "pagesource.h"

#include "filewriteerror.h"
#include "reporterror.h"
#include "spoolfile.h"

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QIODevice>
#include <cerrno>

// The aliasing constructor with an empty owner yields a pointer with no control block, so nothing
// is freed when it is dropped. The pointer is valid only while the report lives.
std::shared_ptr<const PreparedPage> ReportPages::page(int index) const
{
    // The report's own page, owned by the report.
    return std::shared_ptr<const PreparedPage>(std::shared_ptr<const PreparedPage>(),
                                               &m_report.pages[std::size_t(index)]);
}

namespace {

// add and page clear errno first, so zero here means the failing stdio call gave no system reason,
// as with a short write.
QString systemReason()
{
    return errno != 0 ? qt_error_string(errno) : QStringLiteral("временный файл не записан");
}

// The field order in each writer must match its reader exactly, because the records carry no field
// tags.
QDataStream &operator<<(QDataStream &out, const ReportFont &font)
{
    return out << font.family << font.size << font.bold << font.color;
}

QDataStream &operator>>(QDataStream &in, ReportFont &font)
{
    return in >> font.family >> font.size >> font.bold >> font.color;
}

QDataStream &operator<<(QDataStream &out, const ReportFrame &frame)
{
    // sides is widened to qint32 here and read back into a qint32 before assignment, so writer and
    // reader agree on its width.
    return out << qint32(frame.sides) << frame.color << frame.width;
}

QDataStream &operator>>(QDataStream &in, ReportFrame &frame)
{
    qint32 sides = 0;
    in >> sides >> frame.color >> frame.width;
    frame.sides = sides;
    return in;
}

} // namespace

PageSpool::PageSpool(const QString &target)
    : m_target(target)
{
    // On failure the constructor throws and the destructor does not run; m_file is null then.
    m_file = SpoolFile::open(target);
    if (!m_file)
        failed();
}

void PageSpool::failed() const
{
    const QString reason = systemReason();
    if (m_target.isEmpty())
        throw ReportError(QStringLiteral("Не удалось записать страницы отчета во временный файл"),
                          reason);
    throw FileWriteError(QStringLiteral("Невозможно записать файл \"%1\": %2")
                             .arg(QDir::toNativeSeparators(m_target), reason));
}

PageSpool::~PageSpool()
{
    if (m_file)
        std::fclose(m_file);
}

// The page is encoded into memory before the lock is taken, so only the file write is serialised.
void PageSpool::add(const PreparedPage &page)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << page.size << quint32(page.items.size());
        for (const PreparedItem &item : page.items) {
            // -1 marks an item without a picture; any other value is the index into m_pictures.
            qint32 picture = -1;
            if (item.picture) {
                picture = qint32(m_pictures.size());
                m_pictures.push_back(item.picture);
            }
            out << qint32(item.kind) << item.rect << item.name << item.pageFooter << item.fill
                << item.frame << item.text << item.font << qint32(item.hAlign)
                << qint32(item.vAlign) << quint32(item.lines.size());
            for (const PreparedLine &line : item.lines)
                out << line.text << line.baseline;
            out << item.topColor << item.bottomColor << picture;
        }
    }
    const quint64 size = quint64(bytes.size());
    const std::lock_guard<std::mutex> locker(m_lock);
    errno = 0;
    // Seeks to m_end every time, because page() may have moved the shared file position.
    if (std::fseek(m_file, long(m_end), SEEK_SET) != 0
        || std::fwrite(&size, sizeof size, 1, m_file) != 1
        || std::fwrite(bytes.constData(), 1, std::size_t(size), m_file) != std::size_t(size))
        failed();
    m_offsets.push_back(m_end);
    // For example, a first page of 100 bytes starts at 0 and moves m_end to 108, so the next page
    // starts at 108.
    m_end += static_cast<long long>(sizeof size) + static_cast<long long>(size);
}

std::shared_ptr<const PreparedPage> PageSpool::page(int index) const
{
    quint64 size = 0;
    QByteArray bytes;
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        errno = 0;
        // The flush pushes the writes that add left in the stdio buffer out to the file before it
        // is read.
        if (std::fflush(m_file) != 0
            || std::fseek(m_file, long(m_offsets[std::size_t(index)]), SEEK_SET) != 0
            || std::fread(&size, sizeof size, 1, m_file) != 1)
            failed();
        bytes.resize(qsizetype(size));
        if (std::fread(bytes.data(), 1, std::size_t(size), m_file) != std::size_t(size))
            failed();
    }

    // Decoding happens after the lock is released, so threads reading different pages decode at
    // the same time.
    auto page = std::make_shared<PreparedPage>();
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 items = 0;
    in >> page->size >> items;
    page->items.resize(items);
    for (PreparedItem &item : page->items) {
        qint32 kind = 0;
        qint32 hAlign = 0;
        qint32 vAlign = 0;
        quint32 lines = 0;
        in >> kind >> item.rect >> item.name >> item.pageFooter >> item.fill >> item.frame
            >> item.text >> item.font >> hAlign >> vAlign >> lines;
        item.kind = PreparedItem::Kind(kind);
        item.hAlign = CellStyle::HAlign(hAlign);
        item.vAlign = CellStyle::VAlign(vAlign);
        item.lines.resize(lines);
        for (PreparedLine &line : item.lines)
            in >> line.text >> line.baseline;
        qint32 picture = -1;
        in >> item.topColor >> item.bottomColor >> picture;
        // An index outside m_pictures leaves the item without a picture.
        if (picture >= 0 && std::size_t(picture) < m_pictures.size())
            item.picture = m_pictures[std::size_t(picture)];
    }
    // A record that is cut short or damaged leaves the stream status not Ok. The message counts
    // pages from 1, so index 2 is reported as page 3.
    if (in.status() != QDataStream::Ok)
        throw ReportError(
            QStringLiteral("Не удалось прочитать страницы отчета из временного файла"),
            QStringLiteral("страница %1 прочитана не полностью").arg(index + 1));
    return page;
}
