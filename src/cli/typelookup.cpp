#include "typelookup.h"

#include "cliargs.h"
#include "namematching.h"
#include "tdbmodule.h"

#include <algorithm>
#include <vector>

namespace TypeLookup {

bool select(TDBModule &module, const QString &name)
{
    TResultSet &themes = module.ThemeTable();
    if (!themes.isActive())
        return false;
    const int column = themes.fieldIndex(QStringLiteral("Name"));
    const int keyColumn = themes.fieldIndex(QStringLiteral("Theme"));
    const QString wanted = name.trimmed();
    QList<int> exact;
    QList<int> caseless;
    for (int row = 0; row < themes.recordCount(); ++row) {
        const QString stored = themes.valueAt(row, column).toString().trimmed();
        if (stored == wanted)
            exact << row;
        else if (NameMatching::sameName(stored, wanted))
            caseless << row;
    }
    const QList<int> &found = exact.isEmpty() ? caseless : exact;
    if (found.size() > 1) {
        // Taking the first would identify against a type the user may not
        // have meant.
        QStringList types;
        for (const int row : found)
            types << QStringLiteral("\"%1\" (key %2)")
                         .arg(themes.valueAt(row, column).toString(),
                              themes.valueAt(row, keyColumn).toString());
        throw UsageError(QStringLiteral("--type \"%1\" names %2 types of the catalogue: %3; give "
                                        "each type a name of its own in the program")
                             .arg(name)
                             .arg(found.size())
                             .arg(types.join(QStringLiteral(", "))));
    }
    return !found.isEmpty() && themes.setRecNo(found.first() + 1);
}

QString notFound(const QString &name, const QString &catalogue)
{
    return QStringLiteral("no type named \"%1\" in the catalogue %2").arg(name, catalogue);
}

namespace {

// Letters to insert, delete or change to turn a into b.
int editDistance(const QString &a, const QString &b)
{
    std::vector<int> row(std::size_t(b.size()) + 1);
    for (std::size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[std::size_t(j)];
            row[std::size_t(j)] = std::min({above + 1, row[std::size_t(j - 1)] + 1,
                                            diagonal + (a.at(i - 1) == b.at(j - 1) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

} // namespace

QStringList nearestNames(const QStringList &names, const QString &name)
{
    const QString wanted = name.trimmed().toCaseFolded();
    struct Candidate {
        int distance;
        qsizetype order;
    };
    std::vector<Candidate> candidates;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString stored = names.at(i).trimmed().toCaseFolded();
        int distance = editDistance(stored, wanted);
        const bool part = !wanted.isEmpty() && (stored.contains(wanted) || wanted.contains(stored));
        if (part)
            distance = std::min(distance, 1);
        if (distance <= std::max<qsizetype>(2, wanted.size() / 3))
            candidates.push_back({distance, i});
    }
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const Candidate &a, const Candidate &b) { return a.distance < b.distance; });
    QStringList nearest;
    for (const Candidate &candidate : candidates) {
        if (nearest.size() == 3)
            break;
        nearest << names.at(candidate.order).trimmed();
    }
    return nearest;
}

QString notFound(const TDBModule &module, const QString &name, const QString &catalogue)
{
    const TResultSet &themes = module.ThemeTable();
    QStringList names;
    if (themes.isActive()) {
        const int column = themes.fieldIndex(QStringLiteral("Name"));
        for (int row = 0; row < themes.recordCount(); ++row)
            names << themes.valueAt(row, column).toString();
    }
    const QStringList nearest = nearestNames(names, name);
    QString message = notFound(name, catalogue);
    if (!nearest.isEmpty())
        message += QStringLiteral("; nearest: \"%1\"").arg(nearest.join(QStringLiteral("\", \"")));
    return message;
}

} // namespace TypeLookup
