#pragma once

#include "batchconsole.h"
#include "fileoutcome.h"

#include <QByteArray>

class TChromModule;

// Takes one file of a batch in: its header, its method and
// identification records. What makes it unusable is on stderr already (as the
// reader reported it) and goes into the outcome as a stable code with the
// message, without the file name.
namespace FileIntake {

// True when the chromatogram can be identified.
bool read(BatchConsole &console, TChromModule &chrom, const QString &path, FileOutcome &outcome);

// The code of a chromatogram whose records could not be read, from the first
// bytes of the file (its header as stored) and the file's size:
// "not_a_chromatogram" when no header of this format fits into the file,
// "truncated" when the file ends before the sections its header describes,
// "damaged" otherwise.
QString damageCode(const QByteArray &head, qint64 fileSize);

// The message of the reader without the file's path or name, on one line.
QString withoutFileName(QString text, const QString &path);

} // namespace FileIntake
