#pragma once

#include "identtables.h"
#include "methodnames.h"

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

// The comparison of grades with the contents of a chromatogram, free of any
// database: a grade's demands come in as plain rows, the verdicts go out as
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

// Numbers for the names a set of grades looks up, so that comparing many grades
// with a chromatogram looks each name of the chromatogram up once, not each
// name of every grade. Names that differ only in letter case or surrounding
// blanks get the same number.
class NameIds
{
public:
    // The number of a name as stored; a new name gets the next number.
    int idOf(const QString &name);
    // The number of a name in compared form (MethodNames::key), or -1.
    int findKey(const QString &key) const { return m_byKey.value(key, -1); }
    // The number of a name in any form, or -1.
    int find(const QString &name) const;
    int count() const { return int(m_byKey.size()); }

private:
    QHash<QString, int> m_byName; // as stored, to spare the folding of repeated names
    QHash<QString, int> m_byKey;
};

// A grade laid out for comparison: its InDB rows before any verdict, and the
// numbers of the names each row looks up, worked out once so that the grade
// can be compared with many chromatograms.
struct PreparedGrade {
    struct Keys {
        int first = -1;  // component name, or the ratio's dividend
        int second = -1; // the ratio's divisor
    };
    std::vector<InDBRow> rows;
    std::vector<Keys> keys; // one per row
    int componentRowCount = 0;
};

// A grade of a type: its key, name, 1-based position in the grade list and
// its demands.
struct GradeEntry {
    int Mix = 0;
    QString Name;
    int Position = 0;
    PreparedGrade grade;
};

// The grades of a type with the numbers of the names they look up.
struct GradeSet {
    NameIds names;
    std::vector<GradeEntry> grades;
};

// One chromatogram seen through the names of a grade set: for every name
// number, the first InMix row of that name (components come before groups)
// and whether the method knows the name.
class ChromLookup
{
public:
    ChromLookup(const NameIds &names, const InMixTable &inMix, const MethodNames &method);
    // With the method's part worked out before (knownNames), for a batch of
    // chromatograms that share their method.
    ChromLookup(const NameIds &names, const InMixTable &inMix, std::vector<char> known);
    // With the name number of every InMix row worked out before (rowIds, -1
    // for a name no grade asks for).
    ChromLookup(const InMixTable &inMix, const std::vector<int> &rowIds, int nameCount,
                std::vector<char> known);
    // For every name number, whether the method knows the name.
    static std::vector<char> knownNames(const NameIds &names, const MethodNames &method);
    const InMixRow *row(int id) const
    {
        const int at = id >= 0 ? m_rows[std::size_t(id)] : -1;
        return at >= 0 ? &m_inMix.at(at) : nullptr;
    }
    bool known(int id) const { return id >= 0 && m_known[std::size_t(id)]; }
    bool inMixEmpty() const { return m_inMix.isEmpty(); }

private:
    const InMixTable &m_inMix;
    std::vector<int> m_rows;
    std::vector<char> m_known;
};

namespace GradeComparison {

// The switched-on components and then the switched-on ratios of the grade as
// InDB rows, with verdicts false and Conc 0; the names numbered through ids.
PreparedGrade prepare(const GradeDemands &grade, NameIds &ids);

// Replaces inDB with the demands of the grade.
void fillDemands(const GradeDemands &grade, InDBTable &inDB);

// Sets Conc, CompYes and CompInConc of every InDB row from InMix. Does nothing
// when either table is empty.
void analyse(InDBTable &inDB, const InMixTable &inMix, const MethodNames &method);

// The verdict of compared rows: the grade matches when there are rows and all
// of them match. The deviation is sqrt(sum of (Conc - middle of range)^2 / N)
// over the rows up to the first failing one, where N counts every component row
// of the grade, switched-off ones too (componentRowCount). A grade without
// component rows divides by the number of its rows instead, so its deviation
// is the root-mean-square of its ratio deviations.
GradeVerdict judge(const std::vector<InDBRow> &rows, int componentRowCount);
inline GradeVerdict judge(const InDBTable &inDB, int componentRowCount)
{
    return judge(inDB.rows(), componentRowCount);
}

// Lays the grade out into rows and sets their verdicts; returns the verdict.
GradeVerdict compare(const PreparedGrade &grade, const ChromLookup &lookup,
                     std::vector<InDBRow> &rows);
// The same into InDB, from the catalogue rows of the grade.
GradeVerdict compare(const GradeDemands &grade, const InMixTable &inMix, const MethodNames &method,
                     InDBTable &inDB);

// What the comparison finds for one row of a grade.
struct RowVerdict {
    double Conc = 0;
    bool CompYes = false;
    bool CompInConc = false;
};

// Called for every grade compared, with the verdicts of its rows (in the order
// of entry.grade.rows) and the grade's verdict.
using GradeVisitor =
    std::function<void(const GradeEntry &, const std::vector<RowVerdict> &, const GradeVerdict &)>;

// Compares every grade in order. The matching ones go into results (cleared
// first) with their deviation; inDB is left with the rows of the last grade.
// Returns the 1-based row in results of the grade with the smallest deviation
// (the earliest of equal ones), which becomes the current row, or 0 when no
// grade matches.
int compareAll(const GradeSet &set, const InMixTable &inMix, const MethodNames &method,
               ResultMemoryTable &results, InDBTable &inDB, const GradeVisitor &visit = {});
// The same with the chromatogram already looked up through set.names.
int compareAll(const GradeSet &set, const ChromLookup &lookup, ResultMemoryTable &results,
               InDBTable &inDB, const GradeVisitor &visit = {});

// A double that can be shown: NaN becomes 0, infinities the largest finite
// value of their sign.
double finiteValue(double value);

} // namespace GradeComparison
