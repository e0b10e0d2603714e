#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>
#include <vector>

// An OpenDocument package: a zip archive whose first entry is the stored
// (uncompressed) "mimetype", then the document's parts and the manifest that
// lists them. libzip builds the compressed archive in memory, reading each
// part as it compresses it, and it is written to the file through the checked
// save.
class OdfPackage
{
public:
    // A piece of a part: bytes, or bytes of a file (a big part spooled to a
    // temporary file, read when the archive is built, so it is never held in
    // memory): length bytes from offset on, or all of the file.
    struct Piece {
        Piece(QByteArray data)
            : bytes(std::move(data))
        {
        }
        Piece(std::shared_ptr<QFile> spooled, qint64 at = 0, qint64 size = -1)
            : file(std::move(spooled))
            , offset(at)
            , length(size)
        {
        }
        QByteArray bytes;
        std::shared_ptr<QFile> file;
        qint64 offset = 0;
        qint64 length = -1; // all of the file
    };

    explicit OdfPackage(const QString &mimeType);

    // A part of the package, listed in the manifest with its media type.
    // A big part may come in pieces, which are zipped one after the other
    // without joining them first.
    void add(const QString &path, QByteArray data, const QString &mediaType);
    void add(const QString &path, std::vector<Piece> pieces, const QString &mediaType);

    // Throws FileWriteError (the file) or ReportError (libzip refused).
    void write(const QString &fileName) const;

private:
    struct Part {
        QString path;
        std::vector<Piece> pieces;
        QString mediaType;
    };
    QByteArray manifest() const;

    QString m_mimeType;
    std::vector<Part> m_parts;
};
