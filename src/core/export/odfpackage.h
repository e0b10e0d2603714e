#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// An OpenDocument package: a zip archive whose first entry is the stored
// (uncompressed) "mimetype", then the document's parts and the manifest that
// lists them. The archive is built in memory by libzip and written to the
// file through the checked save.
class OdfPackage
{
public:
    explicit OdfPackage(const QString &mimeType);

    // A part of the package, listed in the manifest with its media type.
    // A big part may come in pieces, which are zipped one after the other
    // without joining them first.
    void add(const QString &path, QByteArray data, const QString &mediaType);
    void add(const QString &path, std::vector<QByteArray> pieces, const QString &mediaType);

    // Throws FileWriteError (the file) or ReportError (libzip refused).
    void write(const QString &fileName) const;

private:
    struct Part {
        QString path;
        std::vector<QByteArray> pieces;
        QString mediaType;
    };
    QByteArray manifest() const;

    QString m_mimeType;
    std::vector<Part> m_parts;
};
