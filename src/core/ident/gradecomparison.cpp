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

int InMixIndex::find(const QString &name) const
{
    return m_rows.value(MethodNames::key(name), -1);
}

namespace GradeComparison {

namespace {

// The smaller and the larger of two stored bounds, whichever order they were
// entered in.
void orderedBounds(double minConc, double maxConc, double &lo, double &hi)
{
    lo = maxConc >= minConc ? minConc : maxConc;
    hi = maxConc > minConc ? maxConc : minConc;
}

void analyseComponent(InDBRow &row, const InMixTable &inMix, const InMixIndex &index,
                      const MethodNames &method)
{
    const double min = row.Min;
    const double max = row.Max;
    const QString name = row.Name.trimmed();
    bool present = false;
    bool inRange = false;
    double value = 0;
    const int found = index.find(name);
    if (min == 0 && max == 0) {
        // Range 0..0: the component must be absent; the value shows 0 either way.
        present = true;
        inRange = found < 0;
    } else if (found >= 0) {
        present = true;
        value = inMix.at(found).Conc;
        inRange = value >= min && value <= max;
    } else if (min == 0) {
        // Missing with range 0..X counts as present at 0, but only for a name
        // the method could have reported.
        present = inRange = method.isKnown(name);
    }
    row.Conc = value;
    row.CompYes = present;
    row.CompInConc = inRange;
}

void analyseRatio(InDBRow &row, const InMixTable &inMix, const InMixIndex &index,
                  const MethodNames &method)
{
    const bool known1 = method.isKnown(row.Comp1);
    const bool known2 = method.isKnown(row.Comp2);
    double p = 0;
    double q = 0;
    const int found1 = index.find(row.Comp1);
    if (found1 >= 0) {
        p = inMix.at(found1).Conc;
        const int found2 = index.find(row.Comp2);
        if (found2 >= 0)
            q = inMix.at(found2).Conc;
    }
    const double value = p * q > 0 ? finiteValue(p / q) : 0.0;
    row.Conc = value;
    row.CompYes = value > 0;
    row.CompInConc = value >= row.Min && value <= row.Max && known1 && known2;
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

void fillDemands(const GradeDemands &grade, InDBTable &inDB)
{
    std::vector<InDBRow> rows;
    rows.reserve(grade.components.size() + grade.ratios.size());
    for (const GradeComponent &component : grade.components) {
        if (component.Enabled)
            continue;
        InDBRow row;
        orderedBounds(finiteValue(component.MinConc), finiteValue(component.MaxConc), row.Min,
                      row.Max);
        row.Name = component.Name.trimmed();
        row.GostName = component.GostName.trimmed();
        const double average = (row.Min + row.Max) / 2;
        row.Average = std::isfinite(average) ? average : row.Min / 2 + row.Max / 2;
        rows.push_back(std::move(row));
    }
    for (const GradeRatio &ratio : grade.ratios) {
        if (ratio.Enabled)
            continue;
        InDBRow row;
        orderedBounds(finiteValue(ratio.MinConc), finiteValue(ratio.MaxConc), row.Min, row.Max);
        const QString dividend = ratio.Name1.trimmed();
        const QString divisor = ratio.Name2.trimmed();
        row.Name = dividend + QLatin1Char('/') + divisor;
        row.GostName = row.Name;
        row.Divide = true;
        row.Comp1 = dividend;
        row.Comp2 = divisor;
        rows.push_back(std::move(row));
    }
    inDB.assign(std::move(rows));
}

void analyse(InDBTable &inDB, const InMixTable &inMix, const InMixIndex &index,
             const MethodNames &method)
{
    if (inDB.isEmpty() || inMix.isEmpty())
        return;
    for (InDBRow &row : inDB.rows()) {
        if (row.Divide)
            analyseRatio(row, inMix, index, method);
        else
            analyseComponent(row, inMix, index, method);
    }
    inDB.changed();
}

GradeVerdict judge(const InDBTable &inDB, int componentRowCount)
{
    GradeVerdict verdict;
    if (inDB.isEmpty())
        return verdict;
    const double divisor = componentRowCount > 0 ? componentRowCount : inDB.count();
    double sum = 0;
    bool failed = false;
    for (const InDBRow &row : inDB.rows()) {
        if (!row.matches())
            failed = true;
        if (failed)
            break;
        const double mid = row.Min + (row.Max - row.Min) / 2;
        sum += (row.Conc - mid) * (row.Conc - mid) / divisor;
    }
    verdict.matched = !failed;
    verdict.ASS = std::sqrt(sum);
    if (!std::isfinite(verdict.ASS)) {
        // Bounds or values near the limits of a double overflow on the way;
        // the wider type keeps the sum, and the result is capped.
        long double wide = 0;
        for (const InDBRow &row : inDB.rows()) {
            if (!row.matches())
                break;
            const long double mid = (long double)row.Min + ((long double)row.Max - row.Min) / 2;
            const long double d = row.Conc - mid;
            wide += d * d / divisor;
        }
        verdict.ASS = finiteValue(double(std::sqrt(wide)));
    }
    return verdict;
}

GradeVerdict compare(const GradeDemands &grade, const InMixTable &inMix, const InMixIndex &index,
                     const MethodNames &method, InDBTable &inDB)
{
    fillDemands(grade, inDB);
    analyse(inDB, inMix, index, method);
    return judge(inDB, int(grade.components.size()));
}

} // namespace GradeComparison
