#pragma once

#include <QFile>
#include <QString>

// Input files that must be regular files. A FIFO without a writer would block a
// read for ever, a device such as /dev/zero never ends, a folder is no file:
// all are refused with a message that says what the path really is.
namespace RegularFile {

// Empty for a regular file (or a link to one); otherwise the reason to show:
// "Файл не найден.", "Это папка, а не файл.", "Это именованный канал (FIFO), а не
// файл.", "Это устройство, а не файл.", "Это сокет, а не файл.".
QString notRegularReason(const QString &path);

// Opens the file read-only without blocking on a FIFO or a device, and refuses
// anything that is not a regular file. Empty on success; otherwise the reason,
// as above or the system's. extraMode is added to QIODevice::ReadOnly (for
// example QIODevice::Unbuffered).
QString openForReading(QFile &file, QIODevice::OpenMode extraMode = {});

// For an output: empty when path names nothing yet or a regular file (or a
// link to one), which a save may replace; otherwise the reason, as above. A
// save must never put its file in the place of a device, a FIFO, a folder or
// a socket: renaming over /dev/null would replace the system's device.
QString notRegularTarget(const QString &path);

// True when both paths name the same existing file, links followed (the same
// device and inode): an output must never replace one of its own inputs.
bool sameFile(const QString &a, const QString &b);

} // namespace RegularFile
