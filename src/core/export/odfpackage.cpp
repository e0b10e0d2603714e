/*
 * Builds an OpenDocument zip in memory with libzip, then copies it into the target through
 * CheckedSaveFile. write adds the stored mimetype entry first, then each part in the order add
 * received them, then the manifest that manifest() generates from the same part list. Each entry's
 * bytes come from a PartReader, a libzip source callback that streams a part's pieces one after
 * another, either from memory or by pread from a spooled file. The piece vectors the readers refer
 * to must stay alive until zip_close has read them, and that happens inside write.
 */
#include "odfpackage.h"

#include "checkedsavefile.h"
#include "reporterror.h"

#include <QXmlStreamWriter>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

const QString ManifestNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");

// Turns a libzip error into a ReportError naming the step that failed. It never returns, so
// callers need no code after it.
[[noreturn]] void zipFailed(const QString &what, zip_error_t *error)
{
    throw ReportError(QStringLiteral("Архив OpenDocument не собран (%1): %2")
                          .arg(what, QString::fromLocal8Bit(zip_error_strerror(error))));
}

// Deleter for unique_ptr that drops one reference to a libzip source.
struct SourceFree {
    void operator()(zip_source_t *source) const { zip_source_free(source); }
};

// Deleter that closes an archive without writing it, for the paths that throw before zip_close
// succeeds.
struct ArchiveDiscard {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

// A part's pieces as one stream for libzip, which reads it while it
// compresses: bytes copied from memory, a spooled file read from its start.
// Owned by the source libzip makes of it, which frees it.
class PartReader
{
public:
    // Keeps only a reference to the pieces, so the vector must outlive the source. The time is
    // taken once, so every stat reports the same modification time.
    explicit PartReader(const std::vector<OdfPackage::Piece> &pieces)
        : m_pieces(pieces)
        , m_time(std::time(nullptr))
    {
        zip_error_init(&m_error);
    }
    ~PartReader() { zip_error_fini(&m_error); }

    PartReader(const PartReader &) = delete;
    PartReader &operator=(const PartReader &) = delete;

    // libzip's callback for every request on the source. OPEN rewinds to the first piece, so
    // libzip may read the part more than once. FREE is the one place the reader is deleted, since
    // the source owns it. Any command not named in the SUPPORTS bitmap (terminated by -1) is
    // answered with ZIP_ER_OPNOTSUPP.
    static zip_int64_t serve(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto *reader = static_cast<PartReader *>(state);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            reader->m_piece = 0;
            reader->m_offset = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return reader->read(static_cast<char *>(data), length);
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT:
            return reader->stat(data, length);
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&reader->m_error, data, length);
        case ZIP_SOURCE_FREE:
            delete reader;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&reader->m_error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

private:
    // The piece's length, or -1 with the error set.
    qint64 size(const OdfPackage::Piece &piece)
    {
        // An in-memory piece's size is its byte count. A file piece uses its stated length, or the
        // whole file's size from fstat when that length is -1.
        if (!piece.file)
            return piece.bytes.size();
        if (piece.length >= 0)
            return piece.length;
        struct stat status {
        };
        if (::fstat(piece.file->handle(), &status) != 0) {
            zip_error_set(&m_error, ZIP_ER_READ, errno);
            return -1;
        }
        return qint64(status.st_size);
    }

    // Reports the part's total size, the sum of all piece sizes, so libzip knows the uncompressed
    // length. ZIP_SOURCE_GET_ARGS rejects a buffer too small for a zip_stat_t and sets the error.
    // A piece whose size cannot be found fails the whole stat.
    zip_int64_t stat(void *data, zip_uint64_t length)
    {
        auto *status = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &m_error);
        if (!status)
            return -1;
        qint64 total = 0;
        for (const OdfPackage::Piece &piece : m_pieces) {
            const qint64 bytes = size(piece);
            if (bytes < 0)
                return -1;
            total += bytes;
        }
        zip_stat_init(status);
        status->size = zip_uint64_t(total);
        status->mtime = m_time;
        status->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }

    // Serves from one piece per call and never copies across a piece boundary, so libzip calls
    // again for the rest. With pieces of 3 and 5 bytes and length 4, the first call returns 3, the
    // second moves to the next piece and returns 4, the third returns 1 and the fourth returns 0
    // for the end.
    zip_int64_t read(char *data, zip_uint64_t length)
    {
        while (m_piece < m_pieces.size()) {
            const OdfPackage::Piece &piece = m_pieces[m_piece];
            const qint64 bytes = size(piece);
            if (bytes < 0)
                return -1;
            if (m_offset >= bytes) {
                ++m_piece;
                m_offset = 0;
                continue;
            }
            const auto count = std::size_t(std::min<qint64>(bytes - m_offset, qint64(length)));
            if (piece.file) {
                // pread reads at an absolute offset and leaves the file's own position alone.
                const ssize_t done =
                    ::pread(piece.file->handle(), data, count, off_t(piece.offset + m_offset));
                // Zero bytes before the expected end means the file is shorter than its size said,
                // and this is reported as EIO.
                if (done <= 0) {
                    zip_error_set(&m_error, ZIP_ER_READ, done < 0 ? errno : EIO);
                    return -1;
                }
                m_offset += done;
                return done;
            }
            std::memcpy(data, piece.bytes.constData() + m_offset, count);
            m_offset += qint64(count);
            return zip_int64_t(count);
        }
        return 0;
    }

    const std::vector<OdfPackage::Piece> &m_pieces;
    std::size_t m_piece = 0;
    qint64 m_offset = 0;
    std::time_t m_time;
    zip_error_t m_error;
};

} // namespace

OdfPackage::OdfPackage(const QString &mimeType)
    : m_mimeType(mimeType)
{
}

// Wraps the bytes as a single in-memory piece.
void OdfPackage::add(const QString &path, QByteArray data, const QString &mediaType)
{
    std::vector<Piece> pieces;
    pieces.emplace_back(std::move(data));
    add(path, std::move(pieces), mediaType);
}

void OdfPackage::add(const QString &path, std::vector<Piece> pieces, const QString &mediaType)
{
    m_parts.push_back({path, std::move(pieces), mediaType});
}

// Lists the package root with the package's mime type, then each part with its media type, in the
// order the parts were added.
QByteArray OdfPackage::manifest() const
{
    QByteArray result;
    QXmlStreamWriter xml(&result);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeNamespace(ManifestNs, QStringLiteral("manifest"));
    xml.writeStartElement(ManifestNs, QStringLiteral("manifest"));
    xml.writeAttribute(ManifestNs, QStringLiteral("version"), QStringLiteral("1.2"));
    auto entry = [&xml](const QString &path, const QString &type) {
        xml.writeEmptyElement(ManifestNs, QStringLiteral("file-entry"));
        xml.writeAttribute(ManifestNs, QStringLiteral("full-path"), path);
        xml.writeAttribute(ManifestNs, QStringLiteral("media-type"), type);
    };
    entry(QStringLiteral("/"), m_mimeType);
    // This attribute lands on the "/" entry just written, because an empty element takes
    // attributes until the next one begins.
    xml.writeAttribute(ManifestNs, QStringLiteral("version"), QStringLiteral("1.2"));
    for (const Part &part : m_parts)
        entry(part.path, part.mediaType);
    xml.writeEndDocument();
    return result;
}

void OdfPackage::write(const QString &fileName) const
{
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceFree> buffer(
        zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer)
        zipFailed(QStringLiteral("buffer"), &error);
    // The archive writes into the buffer, which outlives it.
    zip_source_keep(buffer.get());
    std::unique_ptr<zip_t, ArchiveDiscard> archive(
        zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
    if (!archive) {
        // Drops the extra reference from zip_source_keep, since no archive was made to hold it;
        // the unique_ptr releases the other.
        zip_source_free(buffer.get());
        zipFailed(QStringLiteral("open"), &error);
    }

    // These live until write returns, past zip_close, which is when the readers actually read
    // them.
    const std::vector<Piece> mimeType{Piece(m_mimeType.toLatin1())};
    const std::vector<Piece> manifestData{Piece(manifest())};
    // Adds one entry fed by a PartReader. The reader is handed to the source only once the source
    // exists. If the entry cannot be added, freeing the source deletes the reader through its FREE
    // command.
    auto add = [&](const QString &path, const std::vector<Piece> &pieces, bool stored) {
        auto reader = std::make_unique<PartReader>(pieces);
        zip_source_t *source = zip_source_function(archive.get(), PartReader::serve, reader.get());
        if (source)
            reader.release(); // the source's now
        const QByteArray name = path.toUtf8();
        const zip_int64_t index =
            source ? zip_file_add(archive.get(), name.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            zipFailed(path, zip_get_error(archive.get()));
        }
        // The mimetype entry is kept uncompressed; every other entry keeps libzip's default
        // compression.
        if (stored)
            zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_STORE, 0);
    };
    // Added before anything else, so it is the archive's first entry.
    add(QStringLiteral("mimetype"), mimeType, true);
    for (const Part &part : m_parts)
        add(part.path, part.pieces, false);
    add(QStringLiteral("META-INF/manifest.xml"), manifestData, false);
    // zip_close compresses every entry, pulling the parts through their readers, and writes the
    // archive into the buffer.
    if (zip_close(archive.get()) != 0)
        zipFailed(QStringLiteral("close"), zip_get_error(archive.get()));
    // A successful zip_close has freed the archive, so the deleter must not discard it again.
    archive.release();

    // The target is touched only now, after the whole archive exists in memory.
    CheckedSaveFile file(fileName);
    file.create();
    if (zip_source_open(buffer.get()) != 0)
        zipFailed(QStringLiteral("read"), zip_source_error(buffer.get()));
    // Copies the buffer out in blocks of 1 MiB.
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t read =
            zip_source_read(buffer.get(), block.data(), zip_uint64_t(block.size()));
        if (read < 0) {
            zip_source_close(buffer.get());
            zipFailed(QStringLiteral("read"), zip_source_error(buffer.get()));
        }
        if (read == 0)
            break;
        file.write(block.constData(), read);
    }
    zip_source_close(buffer.get());
    // Finishes the checked save once every block has been written.
    file.commit();
}
