#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

// For a file-format library that writes to a path of its own (libxlsxwriter,
// libtiff): the library writes a temporary file in the target's folder, and
// commit() copies it to the target through the checked save. The target is
// replaced only by a complete file, the earlier file stays when anything
// fails, and the temporary file goes in any case.
//
// Errors are FileWriteError naming the target and the reason.
class LibraryOutput
{
public:
    explicit LibraryOutput(const QString &target);

    // The path the library writes, in the encoding of the file system.
    QByteArray libraryPath() const;
    // The folder of that path, for the library's own temporary files.
    QByteArray libraryFolder() const;

    void commit();

    // Throws the error of a library that failed, with its reason.
    [[noreturn]] void fail(const QString &reason) const;

private:
    QString m_target;
    QTemporaryFile m_file;
};
