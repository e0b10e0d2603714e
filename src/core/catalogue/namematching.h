#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Comparison of component names the way the catalogue has always compared them:
// ignoring letter case, for Cyrillic as for Latin letters (SQLite's own NOCASE
// and LOWER() fold ASCII only, so this is done here).
namespace NameMatching {

bool sameName(const QString &a, const QString &b);

// The candidates that are not among the existing names, in order, each name
// once (the first spelling of a repeated name is kept).
QStringList newNames(const QStringList &existing, const QStringList &candidates);

// Name synchronisation: a source component gives its method name to every target
// component with the same standard name. When several source components share a
// standard name the later one wins. Source components without a standard name
// give nothing.
struct SourceName {
    QString gostName;
    QString name;
};
struct TargetComponent {
    int component = 0;
    QString gostName;
};
struct Rename {
    int component = 0;
    QString name;
};
std::vector<Rename> renames(const std::vector<SourceName> &source,
                            const std::vector<TargetComponent> &targets);

} // namespace NameMatching
