#pragma once

#include <QIODevice>
#include <QList>
#include <QSaveFile>
#include <QString>

// Saves a file through a temporary file beside it, which replaces the file only
// when every write, the flush and the sync to disk succeeded. Any failure cancels
// the save: the earlier file stays as it was, and commit() throws FileWriteError
// with the file's name and the system's reason ("No space left on device").
//
// Every writer of the program writes through it: directly, or as the device of a
// stream writer (QXmlStreamWriter, QTextStream, a picture or PDF writer) that does
// not look at what a write returns. The first failed write is remembered, later
// writes are refused, and commit() reports it.
//
// Only a regular file is ever replaced: a path that names a device, a FIFO, a
// folder or a socket is refused, so a save never renames its temporary file
// over /dev/null, and a file its user may not write is refused. A new file
// gets the rights the user's umask gives a new file; a file that is replaced
// keeps its rights, and its owner and group when root replaces it.
class CheckedSaveFile : public QIODevice
{
public:
    // A file a command reads, which its output must not replace.
    struct Input {
        QString path;
        QString what; // "каталог", "хроматограмма": for the message
    };

    // Throws FileWriteError when fileName cannot be a save's target: it names
    // something other than a regular file, or one of inputs (the same file,
    // links followed). Commands call it before doing any work.
    static void checkTarget(const QString &fileName, const QList<Input> &inputs = {});

    // For a file that is to be replaced: empty when the user may write it (or
    // it does not exist), otherwise the reason, "Файл защищен от записи.". A
    // save never replaces a file its user could not write to.
    static QString notWritableReason(const QString &fileName);

    // Gives the file open as handle the rights of the file target and, for
    // root, its owner and group, so that a replaced file stays as private as
    // it was. Nothing happens when target does not exist. False with errno
    // set when the system refuses.
    static bool takeRightsOf(int handle, const QString &target);

    explicit CheckedSaveFile(const QString &fileName, QObject *parent = nullptr);
    // Without a successful commit() the temporary file is removed.
    ~CheckedSaveFile() override;

    QString fileName() const { return m_fileName; }

    // The name the messages give: the file's own unless set. A file written in
    // a staging place before it moves to its final name is reported by that name.
    void setReportedName(const QString &name) { m_reportedName = name; }

    // Creates the temporary file and opens the device for writing. Throws
    // FileWriteError when the file cannot be created (missing folder, no access)
    // or the path names something other than a regular file.
    void create();

    // Flushes, syncs and puts the file in place. Throws FileWriteError when any
    // write so far failed or this last step fails; the earlier file is kept.
    void commit();

    // The message of the first failure, empty while everything went well.
    QString failure() const { return m_failure; }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    static constexpr qsizetype BufferSize = 64 * 1024;

    bool writeBuffer();
    void fail(const QString &reason);
    [[noreturn]] void cancelAndThrow();

    QString m_fileName;
    QString m_reportedName;
    QSaveFile m_file;
    QByteArray m_buffer;
    QString m_failure;
};
