#pragma once

#include "velmarerror.h"

#include <QList>

class TChromModule;

// What reading a chromatogram gave: whether the file could be opened, what
// the reader met on the way (each to be shown, in order), and why the
// chromatogram cannot be identified, if it cannot.
struct ChromLoad {
    bool opened = false;         // the file was opened and its header read
    bool obsolete = false;       // a format version this program does not read
    bool damaged = false;        // cut off or otherwise damaged: no results from it
    bool methodFailed = false;   // its embedded method could not be read
    QList<VelmarError> problems; // what the reader met, in order

    // The chromatogram can be identified: opened and not damaged.
    bool usable() const { return opened && !damaged; }

    // The outcome of the load the module made last.
    static ChromLoad of(const TChromModule &chrom, bool opened);
};
