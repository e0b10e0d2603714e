#pragma once

#include "identtables.h"
#include "methodnames.h"

#include <QHash>
#include <QString>
#include <vector>

// The comparison of one grade with the contents of a chromatogram, free of any
// database: the grade's demands come in as plain rows, the verdicts go out as
// InDB rows and a deviation.

// A component (or group) row of a grade as the catalogue stores it.
struct GradeComponent {
    QString Name;     // name in the method: the matching key
    QString GostName; // name in the standard
    double MinConc = 0;
    double MaxConc = 0;
    bool Enabled = false; // true means switched off
};

// A ratio row of a grade with the names of its two ends.
struct GradeRatio {
    QString Name1; // dividend
    QString Name2; // divisor
    double MinConc = 0;
    double MaxConc = 0;
    bool Enabled = false; // true means switched off
};

// Everything one grade demands, switched-off rows included (they count in the
// divisor of the deviation).
struct GradeDemands {
    std::vector<GradeComponent> components;
    std::vector<GradeRatio> ratios;
};

struct GradeVerdict {
    bool matched = false;
    double ASS = 0; // meaningful only when matched
};

// Finds rows of InMix by name, ignoring letter case and surrounding blanks;
// the first row of a name wins (components come before groups).
class InMixIndex
{
public:
    explicit InMixIndex(const InMixTable &inMix);
    // Row index in InMix, or -1.
    int find(const QString &name) const;

private:
    QHash<QString, int> m_rows;
};

namespace GradeComparison {

// Replaces inDB with the switched-on components and then the switched-on ratios
// of the grade, with verdicts false and Conc 0.
void fillDemands(const GradeDemands &grade, InDBTable &inDB);

// Sets Conc, CompYes and CompInConc of every InDB row from InMix. Does nothing
// when either table is empty.
void analyse(InDBTable &inDB, const InMixTable &inMix, const InMixIndex &index,
             const MethodNames &method);

// The verdict of a compared grade: it matches when InDB has rows and all of
// them match. The deviation is sqrt(sum of (Conc - middle of range)^2 / N) over
// the rows up to the first failing one, where N counts every component row of
// the grade, switched-off ones too (componentRowCount). A grade without
// component rows divides by the number of its InDB rows instead, so its
// deviation is the root-mean-square of its ratio deviations.
GradeVerdict judge(const InDBTable &inDB, int componentRowCount);

// fillDemands, analyse and judge in one step.
GradeVerdict compare(const GradeDemands &grade, const InMixTable &inMix, const InMixIndex &index,
                     const MethodNames &method, InDBTable &inDB);

// A double that can be shown: NaN becomes 0, infinities the largest finite
// value of their sign.
double finiteValue(double value);

} // namespace GradeComparison
