#include "namematching.h"

#include <QSet>

namespace NameMatching {

bool sameName(const QString &a, const QString &b)
{
    return a.toCaseFolded() == b.toCaseFolded();
}

QStringList newNames(const QStringList &existing, const QStringList &candidates)
{
    QSet<QString> known;
    for (const QString &name : existing)
        known.insert(name.toCaseFolded());
    QStringList added;
    for (const QString &name : candidates) {
        const QString folded = name.toCaseFolded();
        if (known.contains(folded))
            continue;
        known.insert(folded);
        added << name;
    }
    return added;
}

std::vector<Rename> renames(const std::vector<SourceName> &source,
                            const std::vector<TargetComponent> &targets)
{
    std::vector<Rename> result;
    for (const TargetComponent &target : targets) {
        if (target.gostName.isEmpty())
            continue;
        const SourceName *match = nullptr;
        for (const SourceName &candidate : source) {
            if (!candidate.gostName.isEmpty() && sameName(candidate.gostName, target.gostName))
                match = &candidate;
        }
        if (match)
            result.push_back({target.component, match->name});
    }
    return result;
}

} // namespace NameMatching
