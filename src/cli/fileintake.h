#pragma once

#include "fileoutcome.h"

#include <functional>

class TChromModule;

// Takes one file of a batch in: its header, its method and
// identification records. What makes it unusable is on stderr already (as the
// reader reported it) and goes into the outcome as a stable code with the
// message, without the file name.
namespace FileIntake {

// A message on stderr about the file: text, and the detail after ": ".
using Report = std::function<void(const QString &text, const QString &detail)>;

// True when the chromatogram can be identified.
bool read(const Report &report, TChromModule &chrom, const QString &path, FileOutcome &outcome);

// The message of the reader without the file's path or name, on one line.
QString withoutFileName(QString text, const QString &path);

} // namespace FileIntake
