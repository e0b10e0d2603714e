#pragma once

#include "chromrecords.h"

#include <QString>

#include <cstddef>

// Whether a header describes a chromatogram of this family at all. A file of
// another kind (a compressed text, a font, a program, a picture) read as a
// chromatogram gives random versions, sizes and counts; the checks here tell
// it from a chromatogram before anything is taken from it. A chromatogram
// whose header is sound but that ends before its sections is cut off, which
// ChromFileLength tells.
namespace ChromHeaderCheck {

// Format versions this reader knows; below CurrentVersion they are obsolete.
constexpr int OldestVersion = 1;
constexpr int CurrentVersion = 14;

// A header stored shorter than this lacks the fields that place its own
// sections (up to iNum_Journal).
constexpr int ShortestHeader = int(offsetof(INFORM_CHROM, iNum_Journal) + 4);
// Records stored longer than this many times their defined size are no
// record of this format.
constexpr int MostStoredFactor = 16;

// Empty when the version byte is one this reader knows; otherwise why not.
QString versionFault(int version);
// Empty when a header's stored size is one this format can have.
QString headerSizeFault(qint64 storedSize);
// Empty when the header read with its stored size (the rest zero-filled)
// describes its sections consistently: every size and count non-negative
// (an index of a last entry at least -1), every record size within reach of
// its defined size and positive where its section holds records.
QString structureFault(const INFORM_CHROM &header);

} // namespace ChromHeaderCheck
