#include "nearmiss.h"

#include "numberformat.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace NearMiss {

namespace {

// What ranks a grade among the near ones.
struct RankKey {
    std::size_t failed = 0; // failed demands
    double relativeMissSum = 0;
    int position = 0;
};

// Distance from value to [min, max], 0 inside.
double distance(double value, double min, double max)
{
    if (value < min)
        return GradeComparison::finiteValue(min - value);
    if (value > max)
        return GradeComparison::finiteValue(value - max);
    return 0;
}

// The miss measured against the nearer bound, or against the width of the
// range where that bound is 0; 1 where both are 0.
double relative(double miss, double bound, double min, double max)
{
    double scale = std::fabs(bound);
    if (scale == 0)
        scale = GradeComparison::finiteValue(max - min);
    if (!(scale > 0))
        return 1;
    return GradeComparison::finiteValue(miss / scale);
}

// The relative miss of a row that fails (see nearmiss.h), worked out from the
// row and its verdict alone: a grade is ranked by these before any of its
// failed demands is written out.
double relativeMissOf(const InDBRow &row, const GradeComparison::RowVerdict &verdict)
{
    if (row.Divide) {
        const double miss = distance(verdict.Conc, row.Min, row.Max);
        if (!verdict.CompYes || !(miss > 0))
            return 1;
        const double bound = verdict.Conc < row.Min ? row.Min : row.Max;
        return relative(miss, bound, row.Min, row.Max);
    }
    if (!verdict.CompYes || verdict.CompInConc || (row.Min == 0 && row.Max == 0))
        return 1;
    const double miss = distance(verdict.Conc, row.Min, row.Max);
    const double bound = verdict.Conc < row.Min ? row.Min : row.Max;
    return relative(miss, bound, row.Min, row.Max);
}

// The sum of the misses, smallest first (misses is sorted in place).
double missSum(std::vector<double> &misses)
{
    std::sort(misses.begin(), misses.end());
    double sum = 0;
    for (double miss : misses)
        sum += miss;
    return GradeComparison::finiteValue(sum);
}

bool fails(const GradeComparison::RowVerdict &verdict)
{
    return !(verdict.CompYes && verdict.CompInConc);
}

FailedDemand componentFailure(const InDBRow &row, const GradeComparison::RowVerdict &verdict,
                              const InMixNames &inMix)
{
    FailedDemand failed;
    failed.min = row.Min;
    failed.max = row.Max;
    if (verdict.CompYes && !verdict.CompInConc) {
        failed.reason = Reason::OutOfRange;
        if (row.Min == 0 && row.Max == 0) {
            // Must be absent and is present: the comparison keeps 0 as its
            // value, the chromatogram has the concentration.
            const InMixRow *found = inMix.find(row.Name);
            failed.measured = found ? GradeComparison::finiteValue(found->Conc) : verdict.Conc;
            failed.miss = std::fabs(failed.measured);
            failed.relativeMiss = 1;
            return failed;
        }
        failed.measured = verdict.Conc;
        failed.miss = distance(failed.measured, row.Min, row.Max);
        failed.relativeMiss = relativeMissOf(row, verdict);
        return failed;
    }
    // Not there: a range from 0 is met by a missing component only when the
    // method knows it, so a failing one the chromatogram does not hold is
    // one the method does not know.
    failed.reason = row.Min == 0 && !inMix.isEmpty() && !inMix.find(row.Name) ? Reason::Unknown
                                                                              : Reason::Absent;
    failed.missingName = row.Name;
    failed.measured = 0;
    failed.miss = distance(0, row.Min, row.Max);
    failed.relativeMiss = 1;
    return failed;
}

FailedDemand ratioFailure(const InDBRow &row, const GradeComparison::RowVerdict &verdict,
                          const InMixNames &inMix, const MethodNames &method)
{
    FailedDemand failed;
    failed.min = row.Min;
    failed.max = row.Max;
    failed.measured = verdict.Conc;
    failed.miss = distance(verdict.Conc, row.Min, row.Max);
    if (verdict.CompYes && failed.miss > 0) {
        failed.reason = Reason::OutOfRange;
        failed.relativeMiss = relativeMissOf(row, verdict);
        return failed;
    }
    failed.relativeMiss = 1;
    if (verdict.CompYes) {
        // In range, yet an end is not a name of the method.
        failed.reason = Reason::Unknown;
        failed.missingName = !method.isKnown(row.Comp1) ? row.Comp1 : row.Comp2;
        return failed;
    }
    failed.reason = Reason::Absent;
    failed.measured = 0;
    failed.miss = distance(0, row.Min, row.Max);
    if (!inMix.find(row.Comp1))
        failed.missingName = row.Comp1;
    else if (!inMix.find(row.Comp2))
        failed.missingName = row.Comp2;
    return failed;
}

QString number(double value)
{
    return NumberFormat::formatGeneral(value);
}

// "0–5", or "0" for a range of one value.
QString range(double min, double max)
{
    return min == max ? number(min) : number(min) + QChar(0x2013) + number(max);
}

// Decimals of a value written in its shortest exact form; -1 for a value
// that needs an exponent.
int decimalsOf(double value)
{
    const QString text = NumberFormat::formatExact(value);
    if (text.contains(QLatin1Char('E')))
        return -1;
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    return comma < 0 ? 0 : int(text.size() - comma - 1);
}

// The miss as the operator reads it: with no more decimals than the measured
// value and the bound have between them, so 80 - 78,1 shows as 1,9 and not
// as the 1,9000000000000057 that binary arithmetic gives.
QString missText(const FailedDemand &demand)
{
    const int measured = decimalsOf(demand.measured);
    const int bound = decimalsOf(demand.above() ? demand.max : demand.min);
    if (measured < 0 || bound < 0 || std::max(measured, bound) > 15)
        return number(demand.miss);
    return NumberFormat::formatFixed(demand.miss, std::max(measured, bound));
}

QString shownName(const FailedDemand &demand)
{
    return demand.standardName.isEmpty() ? demand.name : demand.standardName;
}

std::vector<FailedDemand> failedDemands(const std::vector<InDBRow> &rows,
                                        std::span<const GradeComparison::RowVerdict> verdicts,
                                        const InMixNames &inMix, const MethodNames &method)
{
    std::vector<FailedDemand> failed;
    const std::size_t count = std::min(rows.size(), verdicts.size());
    for (std::size_t i = 0; i < count; ++i) {
        const GradeComparison::RowVerdict &verdict = verdicts[i];
        if (!fails(verdict))
            continue;
        const InDBRow &row = rows[i];
        FailedDemand demand = row.Divide ? ratioFailure(row, verdict, inMix, method)
                                         : componentFailure(row, verdict, inMix);
        demand.row = int(i);
        demand.name = row.Name;
        demand.standardName = row.GostName;
        demand.ratio = row.Divide;
        failed.push_back(std::move(demand));
    }
    return failed;
}

} // namespace

const InMixRow *InMixNames::find(const QString &name) const
{
    if (!m_ready) {
        m_rows.reserve(m_inMix.count());
        for (int i = 0; i < m_inMix.count(); ++i) {
            QString key = MethodNames::key(m_inMix.at(i).Name);
            if (!m_rows.contains(key))
                m_rows.insert(std::move(key), i);
        }
        m_ready = true;
    }
    const auto found = m_rows.constFind(MethodNames::key(name));
    return found == m_rows.cend() ? nullptr : &m_inMix.at(found.value());
}

std::vector<FailedDemand> failedDemands(const std::vector<InDBRow> &rows,
                                        const std::vector<GradeComparison::RowVerdict> &verdicts,
                                        const InMixTable &inMix, const MethodNames &method)
{
    return failedDemands(rows, verdicts, InMixNames(inMix), method);
}

std::vector<FailedDemand> failedDemands(const std::vector<InDBRow> &rows, const InMixTable &inMix,
                                        const MethodNames &method)
{
    std::vector<GradeComparison::RowVerdict> verdicts;
    verdicts.reserve(rows.size());
    for (const InDBRow &row : rows)
        verdicts.push_back({row.Conc, row.CompYes, row.CompInConc});
    return failedDemands(rows, verdicts, inMix, method);
}

NearGrade nearGrade(int mix, const QString &name, int position, std::vector<FailedDemand> failed)
{
    NearGrade grade;
    grade.mix = mix;
    grade.name = name.trimmed();
    grade.position = position;
    grade.failed = std::move(failed);
    // Smallest first: the same misses give the same sum in any order.
    std::vector<double> misses;
    misses.reserve(grade.failed.size());
    for (const FailedDemand &demand : grade.failed)
        misses.push_back(demand.relativeMiss);
    grade.relativeMissSum = missSum(misses);
    return grade;
}

namespace {

// The grades that fail a demand, nearest first, at most count of them, as
// places in grades: only the ones kept are copied. key(grade) gives a
// grade's failed demands, relative miss sum and position.
template <typename Grade, typename Key>
std::vector<std::size_t> ranked(const std::vector<Grade> &grades, std::size_t count, Key key)
{
    std::vector<std::size_t> order;
    order.reserve(grades.size());
    for (std::size_t i = 0; i < grades.size(); ++i)
        if (key(grades[i]).failed != 0)
            order.push_back(i);
    const auto nearer = [&grades, &key](std::size_t i, std::size_t j) {
        const RankKey a = key(grades[i]);
        const RankKey b = key(grades[j]);
        if (a.failed != b.failed)
            return a.failed < b.failed;
        if (a.relativeMissSum != b.relativeMissSum)
            return a.relativeMissSum < b.relativeMissSum;
        return a.position < b.position;
    };
    std::stable_sort(order.begin(), order.end(), nearer);
    if (order.size() > count)
        order.resize(count);
    return order;
}

RankKey keyOf(const NearGrade &grade)
{
    return {grade.failed.size(), grade.relativeMissSum, grade.position};
}

} // namespace

std::vector<NearGrade> rank(std::vector<NearGrade> grades, std::size_t count)
{
    std::vector<NearGrade> kept;
    for (const std::size_t i : ranked(grades, count, keyOf))
        kept.push_back(std::move(grades[i]));
    return kept;
}

QString describe(const FailedDemand &demand)
{
    switch (demand.reason) {
    case Reason::Absent:
        if (!demand.ratio)
            return QStringLiteral("нет компонента %1").arg(shownName(demand));
        if (!demand.missingName.isEmpty())
            return QStringLiteral("%1: нет компонента %2").arg(demand.name, demand.missingName);
        return QStringLiteral("%1: отношение не определено при норме %2")
            .arg(demand.name, range(demand.min, demand.max));
    case Reason::Unknown:
        if (!demand.ratio)
            return QStringLiteral("компонент %1 не известен методу").arg(shownName(demand));
        return QStringLiteral("%1: компонент %2 не известен методу")
            .arg(demand.name, demand.missingName);
    case Reason::OutOfRange:
        break;
    }
    const QString unit = demand.ratio ? QString() : QStringLiteral(" %");
    return QStringLiteral("%1 %2%3 при норме %4 (%5 на %6)")
        .arg(shownName(demand), number(demand.measured), unit, range(demand.min, demand.max),
             demand.above() ? QStringLiteral("выше") : QStringLiteral("ниже"), missText(demand));
}

QString describe(const NearGrade &grade)
{
    QStringList parts;
    for (const FailedDemand &demand : grade.failed)
        parts << describe(demand);
    return grade.name + QStringLiteral(": ") + parts.join(QStringLiteral("; "));
}

QString fittingType(const QString &type, const QString &grade, double rms)
{
    // Two decimals are enough to tell the types apart; the grid has every digit.
    QString shown = QString::number(GradeComparison::finiteValue(rms), 'f', 2);
    shown.replace(QLatin1Char('.'), QLatin1Char(','));
    return QStringLiteral("Хроматограмма подходит к типу «%1»: сорт %2, СКО %3")
        .arg(type, grade, shown);
}

void Collector::clear()
{
    m_anyMatched = false;
    m_grades.clear();
    m_verdicts.clear();
    m_inMix.reset();
}

void Collector::add(const GradeEntry &entry,
                    const std::vector<GradeComparison::RowVerdict> &verdicts,
                    const GradeVerdict &verdict)
{
    if (verdict.matched) {
        m_anyMatched = true;
        m_grades.clear();
        return;
    }
    if (m_anyMatched)
        return;
    // Only what ranks the grade, and its verdicts to write out its failed
    // demands should it be among the nearest.
    const std::size_t count = std::min(entry.grade.rows.size(), verdicts.size());
    Gathered gathered{&entry, m_verdicts.size(), count, 0, 0};
    m_misses.clear();
    for (std::size_t i = 0; i < count; ++i)
        if (fails(verdicts[i]))
            m_misses.push_back(relativeMissOf(entry.grade.rows[i], verdicts[i]));
    gathered.failed = m_misses.size();
    gathered.relativeMissSum = missSum(m_misses);
    m_verdicts.insert(m_verdicts.end(), verdicts.begin(), verdicts.begin() + std::ptrdiff_t(count));
    m_grades.push_back(gathered);
}

GradeComparison::GradeVisitor Collector::visitor()
{
    return [this](const GradeEntry &entry, const std::vector<GradeComparison::RowVerdict> &verdicts,
                  const GradeVerdict &verdict) { add(entry, verdicts, verdict); };
}

std::vector<NearGrade> Collector::nearest(std::size_t count) const
{
    if (m_anyMatched)
        return {};
    const auto key = [](const Gathered &grade) {
        return RankKey{grade.failed, grade.relativeMissSum, grade.entry->Position};
    };
    std::vector<NearGrade> kept;
    for (const std::size_t i : ranked(m_grades, count, key)) {
        const Gathered &grade = m_grades[i];
        const GradeEntry &entry = *grade.entry;
        const std::span<const GradeComparison::RowVerdict> verdicts(
            m_verdicts.data() + grade.verdictsAt, grade.verdictCount);
        kept.push_back(nearGrade(entry.Mix, entry.Name, entry.Position,
                                 failedDemands(entry.grade.rows, verdicts, m_inMix, m_method)));
    }
    return kept;
}

std::vector<NearGrade> nearestOf(const GradeSet &grades, const InMixTable &inMix,
                                 const MethodNames &method, std::size_t count)
{
    Collector collector(inMix, method);
    ResultMemoryTable results;
    InDBTable inDB;
    GradeComparison::compareAll(grades, inMix, method, results, inDB, collector.visitor());
    return collector.nearest(count);
}

std::vector<FittingType> fittingTypes(const std::vector<TypeGrades::Type> &types, int skipTheme,
                                      const InMixTable &inMix, const MethodNames &method)
{
    std::vector<FittingType> fitting;
    ResultMemoryTable results;
    InDBTable inDB;
    for (const TypeGrades::Type &type : types) {
        if (type.Theme == skipTheme)
            continue;
        const int closest = GradeComparison::compareAll(type.grades, inMix, method, results, inDB);
        if (closest != NoClosestGrade)
            fitting.push_back({type.Theme, type.Name, results.at(closest - 1)});
    }
    return fitting;
}

} // namespace NearMiss
