#pragma once

#include "gradecomparison.h"
#include "identtables.h"
#include "methodnames.h"
#include "typegrades.h"

#include <QHash>
#include <QString>
#include <cstddef>
#include <limits>
#include <vector>

// Why a chromatogram fits no grade: for a grade that does not match, the
// demands it fails and by how much, and the grades ranked by how nearly they
// fit.
//
// The measure. A demand fails in one of three ways:
// - absent: the component (or an end of a ratio) is not in the chromatogram,
//   or a ratio's value cannot be formed; it misses by the distance from 0 to
//   its range, and its relative miss is 1 (missed outright);
// - unknown: the chromatogram's method does not know the name, so the demand
//   cannot be judged; miss as for an absent one, relative miss 1;
// - out of range: the measured concentration or ratio lies outside its range;
//   the miss is the distance to the nearer bound, and the relative miss that
//   distance divided by the bound (its magnitude), or by the width of the
//   range where that bound is 0. A component that must be absent (range 0..0)
//   but is present misses by its concentration, relative miss 1.
// Grades rank by the number of failed demands, then by the sum of their
// relative misses (summed smallest first, so the order of the rows does not
// change it), then by their place in the grade list.
namespace NearMiss {

enum class Reason {
    Absent,    // not in the chromatogram, or a ratio without a value
    Unknown,   // the method does not know the name
    OutOfRange // measured, outside the range
};

// One demand of a grade that fails.
struct FailedDemand {
    int row = 0;          // index among the grade's comparison rows
    QString name;         // the row's name: component, or "A/B" for a ratio
    QString standardName; // the row's name in the standard
    bool ratio = false;
    Reason reason = Reason::Absent;
    // Absent or unknown: the component, or the end of the ratio, that is
    // missing or unknown (empty for a ratio whose ends are there but give
    // no value).
    QString missingName;
    double measured = 0; // what the chromatogram gives; 0 when absent
    double min = 0;
    double max = 0;
    double miss = 0;         // distance from measured to the range, >= 0
    double relativeMiss = 0; // see above
    bool above() const { return measured > max; }
};

// A grade that does not match, with what it fails.
struct NearGrade {
    int mix = 0;      // the grade's key
    QString name;     // the grade's name
    int position = 0; // 1-based place in the grade list
    std::vector<FailedDemand> failed;
    double relativeMissSum = 0;
};

// The failed demands among a grade's comparison rows (rows with their
// verdicts), in the order of the rows. inMix and method are the chromatogram
// and method the rows were compared with: they tell which end of a ratio is
// missing and what a component that must be absent measures.
std::vector<FailedDemand> failedDemands(const std::vector<InDBRow> &rows, const InMixTable &inMix,
                                        const MethodNames &method);
// The same for a grade's rows and their verdicts kept apart.
std::vector<FailedDemand> failedDemands(const std::vector<InDBRow> &rows,
                                        const std::vector<GradeComparison::RowVerdict> &verdicts,
                                        const InMixTable &inMix, const MethodNames &method);

// A near grade with the sum of its relative misses.
NearGrade nearGrade(int mix, const QString &name, int position, std::vector<FailedDemand> failed);

// The grades that fail at least one demand, nearest first (see above); at
// most count of them.
std::vector<NearGrade> rank(std::vector<NearGrade> grades,
                            std::size_t count = std::numeric_limits<std::size_t>::max());

// The operator's words for a failed demand: "Бензол 5,8 % при норме 0–5
// (выше на 0,8)", "нет компонента Пропилен".
QString describe(const FailedDemand &demand);
// A grade with its failed demands: "Класс К2: Бензол 5,8 % при норме 0–5
// (выше на 0,8); …".
QString describe(const NearGrade &grade);
// Another type that has a matching grade: "Хроматограмма подходит к типу
// «…»: сорт …, СКО …".
QString fittingType(const QString &type, const QString &grade, double rms);

// The rows of a chromatogram found by name as the comparison finds them (the
// compared form, MethodNames::key; the first row of a name, components before
// groups). The names are indexed on the first question, once for all the
// grades a chromatogram is compared with: looking through every row for each
// failed demand made a batch of chromatograms that fit no grade many times
// slower than reading them.
class InMixNames
{
public:
    explicit InMixNames(const InMixTable &inMix)
        : m_inMix(inMix)
    {
    }
    // Null when the chromatogram has no row of that name.
    const InMixRow *find(const QString &name) const;
    bool isEmpty() const { return m_inMix.isEmpty(); }
    // The rows changed (another chromatogram): index them again when asked.
    void reset()
    {
        m_rows.clear();
        m_ready = false;
    }

private:
    const InMixTable &m_inMix;
    mutable QHash<QString, int> m_rows;
    mutable bool m_ready = false;
};

// Gathers the near grades while every grade of a type is compared (as a
// GradeComparison::GradeVisitor).
class Collector
{
public:
    Collector(const InMixTable &inMix, const MethodNames &method)
        : m_inMix(inMix)
        , m_method(method)
    {
    }
    // Before each chromatogram: forgets the grades gathered and the names of
    // the rows compared before.
    void clear();
    // entry is kept by its address until clear(): its grade set must outlive
    // the question to nearest().
    void add(const GradeEntry &entry, const std::vector<GradeComparison::RowVerdict> &verdicts,
             const GradeVerdict &verdict);
    GradeComparison::GradeVisitor visitor();
    // Whether a grade matched since clear().
    bool anyMatched() const { return m_anyMatched; }
    // The nearest grades, at most count; none when a grade matched. Asked
    // before the chromatogram's rows change: the failed demands of the grades
    // kept are written out from them here.
    std::vector<NearGrade>
    nearest(std::size_t count = std::numeric_limits<std::size_t>::max()) const;

private:
    // A grade that did not match: what ranks it, and where its verdicts are
    // kept. Only the few nearest get their failed demands written out, so a
    // chromatogram that fits none of many grades costs little more than
    // comparing them.
    struct Gathered {
        const GradeEntry *entry = nullptr;
        std::size_t verdictsAt = 0; // in m_verdicts
        std::size_t verdictCount = 0;
        std::size_t failed = 0; // failed demands
        double relativeMissSum = 0;
    };

    InMixNames m_inMix;
    const MethodNames &m_method;
    bool m_anyMatched = false;
    std::vector<Gathered> m_grades;
    std::vector<GradeComparison::RowVerdict>
        m_verdicts;               // of every grade gathered, one after another
    std::vector<double> m_misses; // scratch of add()
};

// The nearest grades of a set compared with a chromatogram, at most count;
// none when a grade matches. Compares the grades once more, in memory.
std::vector<NearGrade> nearestOf(const GradeSet &grades, const InMixTable &inMix,
                                 const MethodNames &method,
                                 std::size_t count = std::numeric_limits<std::size_t>::max());

// A type other than the one compared with that has a matching grade.
struct FittingType {
    int theme = 0; // the type's key
    QString type;
    ResultRow closest; // its closest grade
};
// The types of the list (but skipTheme) that have a matching grade for the
// chromatogram, in the order of the list.
std::vector<FittingType> fittingTypes(const std::vector<TypeGrades::Type> &types, int skipTheme,
                                      const InMixTable &inMix, const MethodNames &method);

} // namespace NearMiss
