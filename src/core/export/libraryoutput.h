#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <memory>

// For a file-format library that writes to a path of its own (libxlsxwriter,
// libtiff): the library writes a temporary file in the target's folder, and
// commit() copies it to the target through the checked save. The target is
// replaced only by a complete file, the earlier file stays when anything
// fails, and the temporary file goes in any case; one a killed process left
// goes with the next export or start (ExportLeftovers).
//
// Errors are FileWriteError naming the target and the reason.
class LibraryOutput
{
public:
    explicit LibraryOutput(const QString &target);
    ~LibraryOutput();

    LibraryOutput(const LibraryOutput &) = delete;
    LibraryOutput &operator=(const LibraryOutput &) = delete;

    // The path the library writes, in the encoding of the file system.
    QByteArray libraryPath() const;
    // A folder of its own beside the target, for the library's own temporary
    // files, made on the first call (throws FileWriteError when it cannot be).
    QByteArray libraryFolder();

    void commit();

    // Throws the error of a library that failed, with its reason.
    [[noreturn]] void fail(const QString &reason) const;

private:
    QString m_target;
    QString m_folder;
    QTemporaryFile m_file;
    std::unique_ptr<QTemporaryDir> m_libraryFolder;
};
