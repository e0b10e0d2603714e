#include "odfpackage.h"

#include "checkedsavefile.h"
#include "reporterror.h"

#include <QXmlStreamWriter>
#include <memory>
#include <zip.h>

namespace {

const QString ManifestNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");

[[noreturn]] void zipFailed(const QString &what, zip_error_t *error)
{
    throw ReportError(QStringLiteral("Архив OpenDocument не собран (%1): %2")
                          .arg(what, QString::fromLocal8Bit(zip_error_strerror(error))));
}

struct SourceFree {
    void operator()(zip_source_t *source) const { zip_source_free(source); }
};

struct ArchiveDiscard {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

} // namespace

OdfPackage::OdfPackage(const QString &mimeType)
    : m_mimeType(mimeType)
{
}

void OdfPackage::add(const QString &path, QByteArray data, const QString &mediaType)
{
    std::vector<QByteArray> pieces;
    pieces.push_back(std::move(data));
    add(path, std::move(pieces), mediaType);
}

void OdfPackage::add(const QString &path, std::vector<QByteArray> pieces, const QString &mediaType)
{
    m_parts.push_back({path, std::move(pieces), mediaType});
}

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
        zip_source_free(buffer.get());
        zipFailed(QStringLiteral("open"), &error);
    }

    const std::vector<QByteArray> mimeType{m_mimeType.toLatin1()};
    const std::vector<QByteArray> manifestData{manifest()};
    auto add = [&](const QString &path, const std::vector<QByteArray> &pieces, bool stored) {
        std::vector<zip_buffer_fragment_t> fragments;
        for (const QByteArray &piece : pieces)
            if (!piece.isEmpty())
                fragments.push_back(
                    {reinterpret_cast<zip_uint8_t *>(const_cast<char *>(piece.constData())),
                     zip_uint64_t(piece.size())});
        zip_source_t *source =
            zip_source_buffer_fragment(archive.get(), fragments.data(), fragments.size(), 0);
        const QByteArray name = path.toUtf8();
        const zip_int64_t index =
            source ? zip_file_add(archive.get(), name.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            zipFailed(path, zip_get_error(archive.get()));
        }
        if (stored)
            zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_STORE, 0);
    };
    add(QStringLiteral("mimetype"), mimeType, true);
    for (const Part &part : m_parts)
        add(part.path, part.pieces, false);
    add(QStringLiteral("META-INF/manifest.xml"), manifestData, false);
    if (zip_close(archive.get()) != 0)
        zipFailed(QStringLiteral("close"), zip_get_error(archive.get()));
    archive.release();

    CheckedSaveFile file(fileName);
    file.create();
    if (zip_source_open(buffer.get()) != 0)
        zipFailed(QStringLiteral("read"), zip_source_error(buffer.get()));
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
    file.commit();
}
