#pragma once

#include "batchconsole.h"
#include "fileoutcome.h"

class TChromModule;

// Takes one file of a batch in: its header, its method and
// identification records. What makes it unusable is on stderr already (as the
// reader reported it) and goes into the outcome as a stable code with the
// message, without the file name.
namespace FileIntake {

// True when the chromatogram can be identified.
bool read(BatchConsole &console, TChromModule &chrom, const QString &path, FileOutcome &outcome);

// The message of the reader without the file's path or name, on one line.
QString withoutFileName(QString text, const QString &path);

} // namespace FileIntake
