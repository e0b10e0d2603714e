#pragma once

#include "identtables.h"
#include "methodnames.h"

#include <QString>
#include <vector>

class TChromModule;
struct INFORM_IDENT;

// What the identification takes from the chromatogram module: the identified
// components and groups with one of their four concentrations, the names of
// the method, and the sample text.
namespace ChromIdents {

// The concentration chosen by concNumber: 1, 2, 3 or 4 (the calculator
// concentration); any other number chooses the first. A value that is not a
// finite number (a damaged file) reads as 0, as an unmeasured one.
double concentration(const INFORM_IDENT &record, int concNumber);

// The names of the method's components and groups, by index, without
// surrounding blanks: worked out once for chromatograms that share a method.
struct MethodEntryNames {
    std::vector<QString> components;
    std::vector<QString> groups;
};
MethodEntryNames methodEntryNames(const TChromModule &chrom);

// InMix rows: the identified components numbered from 1, then the identified
// groups numbered from 1 again, each named by its method entry without
// surrounding blanks. An index that points outside the method gives an empty
// name. With entryIndexes, the method index each row was named by (-1 when
// outside the method) is put there, one per row.
std::vector<InMixRow> rows(const TChromModule &chrom, int concNumber);
std::vector<InMixRow> rows(const TChromModule &chrom, int concNumber, const MethodEntryNames &names,
                           std::vector<int> *entryIndexes = nullptr);

// The component and group names of the method the module holds.
MethodNames methodNames(const TChromModule &chrom);

// "Место отбора: <place>", then on the next line (CR LF) the sample
// description; either part is left out when empty.
QString probeText(const QString &place, const QString &description);
QString probeText(const TChromModule &chrom);

} // namespace ChromIdents
