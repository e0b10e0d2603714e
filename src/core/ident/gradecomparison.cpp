#include "gradecomparison.h"

#include <cmath>
#include <limits>

int NameIds::idOf(const QString &name)
{
    const auto known = m_byName.constFind(name);
    if (known != m_byName.constEnd())
        return known.value();
    const QString key = MethodNames::key(name);
    auto id = m_byKey.constFind(key);
    if (id == m_byKey.constEnd())
        id = m_byKey.insert(key, int(m_byKey.size()));
    m_byName.insert(name, id.value());
    return id.value();
}

int NameIds::find(const QString &name) const
{
    const auto known = m_byName.constFind(name);
    return known != m_byName.constEnd() ? known.value() : findKey(MethodNames::key(name));
}

ChromLookup::ChromLookup(const NameIds &names, const InMixTable &inMix, std::vector<char> known)
    : m_inMix(inMix)
    , m_rows(std::size_t(names.count()), -1)
    , m_known(std::move(known))
{
    m_known.resize(std::size_t(names.count()), 0);
    for (int i = 0; i < inMix.count(); ++i) {
        const int id = names.find(inMix.at(i).Name);
        if (id >= 0 && m_rows[std::size_t(id)] < 0) // the first row of a name wins
            m_rows[std::size_t(id)] = i;
    }
}

ChromLookup::ChromLookup(const InMixTable &inMix, const std::vector<int> &rowIds, int nameCount,
                         std::vector<char> known)
    : m_inMix(inMix)
    , m_rows(std::size_t(nameCount), -1)
    , m_known(std::move(known))
{
    m_known.resize(std::size_t(nameCount), 0);
    for (std::size_t i = 0; i < rowIds.size() && i < std::size_t(inMix.count()); ++i) {
        const int id = rowIds[i];
        if (id >= 0 && id < nameCount && m_rows[std::size_t(id)] < 0) // the first row wins
            m_rows[std::size_t(id)] = int(i);
    }
}

ChromLookup::ChromLookup(const NameIds &names, const InMixTable &inMix, const MethodNames &method)
    : ChromLookup(names, inMix, knownNames(names, method))
{
}

std::vector<char> ChromLookup::knownNames(const NameIds &names, const MethodNames &method)
{
    std::vector<char> known(std::size_t(names.count()), 0);
    for (const QStringList *list : {&method.components(), &method.groups()}) {
        for (const QString &name : *list) {
            const int id = names.find(name);
            if (id >= 0)
                known[std::size_t(id)] = 1;
        }
    }
    return known;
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
RowVerdict componentVerdict(const InDBRow &row, const InMixRow *found, bool known)
{
    const double min = row.Min;
    const double max = row.Max;
    RowVerdict verdict;
    if (min == 0 && max == 0) {
        // Range 0..0: the component must be absent; the value shows 0 either way.
        verdict.CompYes = true;
        verdict.CompInConc = !found;
    } else if (found) {
        verdict.CompYes = true;
        verdict.Conc = found->Conc;
        verdict.CompInConc = verdict.Conc >= min && verdict.Conc <= max;
    } else if (min == 0) {
        // Missing with range 0..X counts as present at 0, but only for a name
        // the method could have reported.
        verdict.CompYes = verdict.CompInConc = known;
    }
    return verdict;
}

// found1/found2: the InMix rows of the dividend and the divisor, or null.
RowVerdict ratioVerdict(const InDBRow &row, const InMixRow *found1, const InMixRow *found2,
                        bool known1, bool known2)
{
    const double p = found1 ? found1->Conc : 0.0;
    const double q = found1 && found2 ? found2->Conc : 0.0;
    RowVerdict verdict;
    verdict.Conc = p * q > 0 ? finiteValue(p / q) : 0.0;
    verdict.CompYes = verdict.Conc > 0;
    verdict.CompInConc = verdict.Conc >= row.Min && verdict.Conc <= row.Max && known1 && known2;
    return verdict;
}

// The verdicts of the rows of a grade; nothing when InMix is empty.
void evaluate(const std::vector<InDBRow> &rows, const std::vector<PreparedGrade::Keys> &keys,
              const ChromLookup &lookup, std::vector<RowVerdict> &verdicts)
{
    verdicts.assign(rows.size(), RowVerdict{});
    if (lookup.inMixEmpty())
        return;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const InDBRow &row = rows[i];
        const PreparedGrade::Keys &key = keys[i];
        verdicts[i] = row.Divide
                          ? ratioVerdict(row, lookup.row(key.first), lookup.row(key.second),
                                         lookup.known(key.first), lookup.known(key.second))
                          : componentVerdict(row, lookup.row(key.first), lookup.known(key.first));
    }
}

void applyVerdicts(std::vector<InDBRow> &rows, const std::vector<RowVerdict> &verdicts)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].Conc = verdicts[i].Conc;
        rows[i].CompYes = verdicts[i].CompYes;
        rows[i].CompInConc = verdicts[i].CompInConc;
    }
}

// The deviation over rows up to the first failing one; see judge().
GradeVerdict judgeVerdicts(const std::vector<InDBRow> &rows,
                           const std::vector<RowVerdict> &verdicts, int componentRowCount)
{
    GradeVerdict verdict;
    if (rows.empty())
        return verdict;
    const double divisor = componentRowCount > 0 ? componentRowCount : double(rows.size());
    const auto matches = [&](std::size_t i) {
        return verdicts[i].CompYes && verdicts[i].CompInConc;
    };
    double sum = 0;
    bool failed = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!matches(i)) {
            failed = true;
            break;
        }
        const double mid = rows[i].Min + (rows[i].Max - rows[i].Min) / 2;
        sum += (verdicts[i].Conc - mid) * (verdicts[i].Conc - mid) / divisor;
    }
    verdict.matched = !failed;
    verdict.ASS = std::sqrt(sum);
    if (!std::isfinite(verdict.ASS)) {
        // Bounds or values near the limits of a double overflow on the way;
        // the wider type holds the sum, and the result is capped.
        long double wide = 0;
        for (std::size_t i = 0; i < rows.size() && matches(i); ++i) {
            const long double min = rows[i].Min;
            const long double mid = min + ((long double)rows[i].Max - min) / 2;
            const long double d = verdicts[i].Conc - mid;
            wide += d * d / divisor;
        }
        verdict.ASS = finiteValue(double(std::sqrt(wide)));
    }
    return verdict;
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

PreparedGrade prepare(const GradeDemands &grade, NameIds &ids)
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
        prepared.keys.push_back({ids.idOf(row.Name), -1});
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
        prepared.keys.push_back({ids.idOf(row.Comp1), ids.idOf(row.Comp2)});
        prepared.rows.push_back(std::move(row));
    }
    return prepared;
}

void fillDemands(const GradeDemands &grade, InDBTable &inDB)
{
    NameIds ids;
    inDB.assign(prepare(grade, ids).rows);
}

void analyse(InDBTable &inDB, const InMixTable &inMix, const MethodNames &method)
{
    if (inDB.isEmpty() || inMix.isEmpty())
        return;
    NameIds ids;
    std::vector<PreparedGrade::Keys> keys;
    keys.reserve(std::size_t(inDB.count()));
    for (const InDBRow &row : inDB.rows()) {
        if (row.Divide)
            keys.push_back({ids.idOf(row.Comp1), ids.idOf(row.Comp2)});
        else
            keys.push_back({ids.idOf(row.Name), -1});
    }
    std::vector<RowVerdict> verdicts;
    evaluate(inDB.rows(), keys, ChromLookup(ids, inMix, method), verdicts);
    applyVerdicts(inDB.rows(), verdicts);
    inDB.changed();
}

GradeVerdict judge(const std::vector<InDBRow> &rows, int componentRowCount)
{
    std::vector<RowVerdict> verdicts;
    verdicts.reserve(rows.size());
    for (const InDBRow &row : rows)
        verdicts.push_back({row.Conc, row.CompYes, row.CompInConc});
    return judgeVerdicts(rows, verdicts, componentRowCount);
}

GradeVerdict compare(const PreparedGrade &grade, const ChromLookup &lookup,
                     std::vector<InDBRow> &rows)
{
    std::vector<RowVerdict> verdicts;
    evaluate(grade.rows, grade.keys, lookup, verdicts);
    rows = grade.rows;
    applyVerdicts(rows, verdicts);
    return judgeVerdicts(grade.rows, verdicts, grade.componentRowCount);
}

GradeVerdict compare(const GradeDemands &grade, const InMixTable &inMix, const MethodNames &method,
                     InDBTable &inDB)
{
    NameIds ids;
    const PreparedGrade prepared = prepare(grade, ids);
    std::vector<InDBRow> rows;
    const GradeVerdict verdict = compare(prepared, ChromLookup(ids, inMix, method), rows);
    inDB.assign(std::move(rows));
    return verdict;
}

int compareAll(const GradeSet &set, const InMixTable &inMix, const MethodNames &method,
               ResultMemoryTable &results, InDBTable &inDB, const GradeVisitor &visit)
{
    return compareAll(set, ChromLookup(set.names, inMix, method), results, inDB, visit);
}

int compareAll(const GradeSet &set, const ChromLookup &lookup, ResultMemoryTable &results,
               InDBTable &inDB, const GradeVisitor &visit)
{
    results.clear();
    // The smallest deviation so far; starting from infinity, every matching
    // grade takes part however large its deviation.
    double best = std::numeric_limits<double>::infinity();
    std::vector<RowVerdict> verdicts;
    std::vector<InDBRow> rows;
    for (std::size_t g = 0; g < set.grades.size(); ++g) {
        const GradeEntry &entry = set.grades[g];
        evaluate(entry.grade.rows, entry.grade.keys, lookup, verdicts);
        const GradeVerdict verdict =
            judgeVerdicts(entry.grade.rows, verdicts, entry.grade.componentRowCount);
        // Whole rows, names and all, only for InDB, which keeps the last
        // grade's; the visitor takes the grade's rows and the verdicts apart.
        if (g + 1 == set.grades.size()) {
            rows = entry.grade.rows;
            applyVerdicts(rows, verdicts);
        }
        if (visit)
            visit(entry, verdicts, verdict);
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
    if (!set.grades.empty())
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
