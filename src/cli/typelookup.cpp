/*
 * Finds a type named by the user among the catalogue's types and, when none is found, builds a
 * message that offers close names. find prefers an exact match of the trimmed names and uses
 * NameMatching::sameName only when there is none; it throws UsageError when the chosen set holds
 * more than one type. nearestNames ranks names by edit distance on case-folded text, and counts a
 * name that holds the other as distance 1. The three-argument notFound joins the two.
 */
#include "typelookup.h"

#include "cliargs.h"
#include "namematching.h"

#include <algorithm>
#include <vector>

namespace TypeLookup {

std::optional<StoredType> find(const QList<StoredType> &types, const QString &name)
{
    const QString wanted = name.trimmed();
    QList<StoredType> exact;
    QList<StoredType> caseless;
    for (const StoredType &type : types) {
        const QString stored = type.name.trimmed();
        if (stored == wanted)
            exact << type;
        else if (NameMatching::sameName(stored, wanted))
            caseless << type;
    }
    // Caseless matches are used only when no name matches exactly. With "Gas" and "gas" stored,
    // asking for "gas" returns the exact one without an error.
    const QList<StoredType> &found = exact.isEmpty() ? caseless : exact;
    // Two types with the same exact name also throw, because the exact list is checked the same
    // way.
    if (found.size() > 1) {
        // Taking the first would identify against a type the user may not
        // have meant.
        QStringList named;
        for (const StoredType &type : found)
            named << QStringLiteral("\"%1\" (key %2)").arg(type.name).arg(type.key);
        throw UsageError(QStringLiteral("--type \"%1\" names %2 types of the catalogue: %3; give "
                                        "each type a name of its own in the program")
                             .arg(name)
                             .arg(found.size())
                             .arg(named.join(QStringLiteral(", "))));
    }
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QString notFound(const QString &name, const QString &catalogue)
{
    return QStringLiteral("no type named \"%1\" in the catalogue %2").arg(name, catalogue);
}

namespace {

// Letters to insert, delete or change to turn a into b.
int editDistance(const QString &a, const QString &b)
{
    // One-row edit distance. After pass i, row[j] holds the distance between the first i letters
    // of a and the first j letters of b, and diagonal carries the previous pass's row[j-1]. For
    // example, "cat" against "cut" gives 1.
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
        // A name that holds the wanted text, or is held by it, counts as one edit away. For
        // example, "бензин" asked as "бенз" scores 1 instead of 2.
        const bool part = !wanted.isEmpty() && (stored.contains(wanted) || wanted.contains(stored));
        if (part)
            distance = std::min(distance, 1);
        // The allowed distance grows with the length of the wanted name: 7 letters allow 2, and 12
        // letters allow 4.
        if (distance <= std::max<qsizetype>(2, wanted.size() / 3))
            candidates.push_back({distance, i});
    }
    // The sort is stable, so names at the same distance keep their catalogue order.
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const Candidate &a, const Candidate &b) { return a.distance < b.distance; });
    QStringList nearest;
    for (const Candidate &candidate : candidates) {
        if (nearest.size() == 3)
            break;
        // Names are returned trimmed but in their stored letter case, not case-folded.
        nearest << names.at(candidate.order).trimmed();
    }
    return nearest;
}

QString notFound(const QList<StoredType> &types, const QString &name, const QString &catalogue)
{
    QStringList names;
    for (const StoredType &type : types)
        names << type.name;
    const QStringList nearest = nearestNames(names, name);
    QString message = notFound(name, catalogue);
    // When no name is near enough, the plain message is returned with no "nearest" part.
    if (!nearest.isEmpty())
        message += QStringLiteral("; nearest: \"%1\"").arg(nearest.join(QStringLiteral("\", \"")));
    return message;
}

} // namespace TypeLookup
