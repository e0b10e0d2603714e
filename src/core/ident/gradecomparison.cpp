#include "gradecomparison.h"

#include <cmath>
#include <limits>

InMixIndex::InMixIndex(const InMixTable &inMix)
{
    m_rows.reserve(inMix.count());
    for (int i = 0; i < inMix.count(); ++i) {
        const QString key = MethodNames::key(inMix.at(i).Name);
        if (!m_rows.contains(key)) // the first row of a name wins
            m_rows.insert(key, i);
    }
}

namespace GradeComparison {

namespace {

// The smaller and the larger of two stored bounds, whichever order they were
// entered in.
void orderedBounds(double minConc, double maxConc, double &lo, double &hi)
{
    minConc = finiteValue(minConc);
    maxConc = finiteValue(maxConc);
    lo = maxConc >= minConc ? minConc : maxConc;
    hi = maxConc > minConc ? maxConc : minConc;
}

// found: the InMix row of the component's name, or null.
void setComponentVerdict(InDBRow &row, const InMixRow *found, bool known)
{
    const double min = row.Min;
    const double max = row.Max;
    bool present = false;
    bool inRange = false;
    double value = 0;
    if (min == 0 && max == 0) {
        // Range 0..0: the component must be absent; the value shows 0 either way.
        present = true;
        inRange = !found;
    } else if (found) {
        present = true;
        value = found->Conc;
        inRange = value >= min && value <= max;
    } else if (min == 0) {
        // Missing with range 0..X counts as present at 0, but only for a name
        // the method could have reported.
        present = inRange = known;
    }
    row.Conc = value;
    row.CompYes = present;
    row.CompInConc = inRange;
}

// found1/found2: the InMix rows of the dividend and the divisor, or null.
void setRatioVerdict(InDBRow &row, const InMixRow *found1, const InMixRow *found2, bool known1,
                     bool known2)
{
    const double p = found1 ? found1->Conc : 0.0;
    const double q = found1 && found2 ? found2->Conc : 0.0;
    const double value = p * q > 0 ? finiteValue(p / q) : 0.0;
    row.Conc = value;
    row.CompYes = value > 0;
    row.CompInConc = value >= row.Min && value <= row.Max && known1 && known2;
}

const InMixRow *rowAt(const InMixTable &inMix, int index)
{
    return index >= 0 ? &inMix.at(index) : nullptr;
}

void analyseRows(std::vector<InDBRow> &rows, const std::vector<PreparedGrade::Keys> &keys,
                 const InMixTable &inMix, const InMixIndex &index, const MethodNames &method)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        InDBRow &row = rows[i];
        const PreparedGrade::Keys &key = keys[i];
        if (row.Divide) {
            setRatioVerdict(row, rowAt(inMix, index.findKey(key.first)),
                            rowAt(inMix, index.findKey(key.second)), method.isKnownKey(key.first),
                            method.isKnownKey(key.second));
        } else {
            setComponentVerdict(row, rowAt(inMix, index.findKey(key.first)),
                                method.isKnownKey(key.first));
        }
    }
}

} // namespace

double finiteValue(double value)
{
    if (std::isnan(value))
        return 0.0;
    if (std::isinf(value))
        return value > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
    return value;
}

PreparedGrade prepare(const GradeDemands &grade)
{
    PreparedGrade prepared;
    prepared.componentRowCount = int(grade.components.size());
    prepared.rows.reserve(grade.components.size() + grade.ratios.size());
    for (const GradeComponent &component : grade.components) {
        if (component.Enabled)
            continue;
        InDBRow row;
        orderedBounds(component.MinConc, component.MaxConc, row.Min, row.Max);
        row.Name = component.Name.trimmed();
        row.GostName = component.GostName.trimmed();
        const double average = (row.Min + row.Max) / 2;
        row.Average = std::isfinite(average) ? average : row.Min / 2 + row.Max / 2;
        row.cutToWidths();
        prepared.keys.push_back({MethodNames::key(row.Name), {}});
        prepared.rows.push_back(std::move(row));
    }
    for (const GradeRatio &ratio : grade.ratios) {
        if (ratio.Enabled)
            continue;
        InDBRow row;
        orderedBounds(ratio.MinConc, ratio.MaxConc, row.Min, row.Max);
        const QString dividend = ratio.Name1.trimmed();
        const QString divisor = ratio.Name2.trimmed();
        row.Name = dividend + QLatin1Char('/') + divisor;
        row.GostName = row.Name;
        row.Divide = true;
        row.Comp1 = dividend;
        row.Comp2 = divisor;
        row.cutToWidths();
        prepared.keys.push_back({MethodNames::key(row.Comp1), MethodNames::key(row.Comp2)});
        prepared.rows.push_back(std::move(row));
    }
    return prepared;
}

void fillDemands(const GradeDemands &grade, InDBTable &inDB)
{
    inDB.assign(prepare(grade).rows);
}

void analyse(InDBTable &inDB, const InMixTable &inMix, const InMixIndex &index,
             const MethodNames &method)
{
    if (inDB.isEmpty() || inMix.isEmpty())
        return;
    std::vector<PreparedGrade::Keys> keys;
    keys.reserve(std::size_t(inDB.count()));
    for (const InDBRow &row : inDB.rows()) {
        if (row.Divide)
            keys.push_back({MethodNames::key(row.Comp1), MethodNames::key(row.Comp2)});
        else
            keys.push_back({MethodNames::key(row.Name), {}});
    }
    analyseRows(inDB.rows(), keys, inMix, index, method);
    inDB.changed();
}

GradeVerdict judge(const std::vector<InDBRow> &rows, int componentRowCount)
{
    GradeVerdict verdict;
    if (rows.empty())
        return verdict;
    const double divisor = componentRowCount > 0 ? componentRowCount : double(rows.size());
    double sum = 0;
    bool failed = false;
    for (const InDBRow &row : rows) {
        if (!row.matches()) {
            failed = true;
            break;
        }
        const double mid = row.Min + (row.Max - row.Min) / 2;
        sum += (row.Conc - mid) * (row.Conc - mid) / divisor;
    }
    verdict.matched = !failed;
    verdict.ASS = std::sqrt(sum);
    if (!std::isfinite(verdict.ASS)) {
        // Bounds or values near the limits of a double overflow on the way;
        // the wider type holds the sum, and the result is capped.
        long double wide = 0;
        for (const InDBRow &row : rows) {
            if (!row.matches())
                break;
            const long double mid =
                (long double)row.Min + ((long double)row.Max - (long double)row.Min) / 2;
            const long double d = row.Conc - mid;
            wide += d * d / divisor;
        }
        verdict.ASS = finiteValue(double(std::sqrt(wide)));
    }
    return verdict;
}

GradeVerdict compare(const PreparedGrade &grade, const InMixTable &inMix, const InMixIndex &index,
                     const MethodNames &method, std::vector<InDBRow> &rows)
{
    rows = grade.rows;
    if (!rows.empty() && !inMix.isEmpty())
        analyseRows(rows, grade.keys, inMix, index, method);
    return judge(rows, grade.componentRowCount);
}

GradeVerdict compare(const GradeDemands &grade, const InMixTable &inMix, const InMixIndex &index,
                     const MethodNames &method, InDBTable &inDB)
{
    std::vector<InDBRow> rows;
    const GradeVerdict verdict = compare(prepare(grade), inMix, index, method, rows);
    inDB.assign(std::move(rows));
    return verdict;
}

int compareAll(const std::vector<GradeEntry> &grades, const InMixTable &inMix,
               const MethodNames &method, ResultMemoryTable &results, InDBTable &inDB,
               const GradeVisitor &visit)
{
    const InMixIndex index(inMix);
    results.clear();
    // The smallest deviation so far; starting from infinity, every matching
    // grade takes part however large its deviation.
    double best = std::numeric_limits<double>::infinity();
    std::vector<InDBRow> rows;
    for (const GradeEntry &entry : grades) {
        const GradeVerdict verdict = compare(entry.grade, inMix, index, method, rows);
        if (visit)
            visit(entry, rows, verdict);
        if (!verdict.matched)
            continue;
        if (!(verdict.ASS > best))
            best = verdict.ASS;
        ResultRow result;
        result.MixNumber = entry.Mix;
        result.MixName = entry.Name.trimmed();
        result.ASS = verdict.ASS;
        result.MixNumberDisplay = entry.Position;
        results.append(std::move(result));
    }
    if (!grades.empty())
        inDB.assign(std::move(rows));
    for (int i = 0; i < results.count(); ++i) {
        if (results.at(i).ASS == best) {
            results.setCurrentIndex(i);
            return i + 1;
        }
    }
    return 0;
}

} // namespace GradeComparison
