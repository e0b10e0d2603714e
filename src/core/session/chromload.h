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
    bool concAbsent = false;     // the file holds no concentration of the source chosen
    QList<VelmarError> problems; // what the reader met, in order

    // The chromatogram can be identified: opened and not damaged.
    bool usable() const { return opened && !damaged && !concAbsent; }

    // The outcome of the load the module made last.
    static ChromLoad of(const TChromModule &chrom, bool opened);
    // The same for concentration source concNumber: a file that holds fewer
    // sources (an ANDI file, a peak table) cannot be identified by a source it
    // lacks, and a problem says so.
    static ChromLoad of(const TChromModule &chrom, bool opened, int concNumber);
    // "В файле нет концентрации N: …", or empty when the module's chromatogram
    // holds source concNumber.
    static QString absentConcentration(const TChromModule &chrom, int concNumber);
};
