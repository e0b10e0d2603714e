#include "typelookup.h"

#include "namematching.h"
#include "tdbmodule.h"

namespace TypeLookup {

bool select(TDBModule &module, const QString &name)
{
    TResultSet &themes = module.ThemeTable();
    if (!themes.isActive())
        return false;
    const int column = themes.fieldIndex(QStringLiteral("Name"));
    const QString wanted = name.trimmed();
    int caseless = -1;
    for (int row = 0; row < themes.recordCount(); ++row) {
        const QString stored = themes.valueAt(row, column).toString().trimmed();
        if (stored == wanted)
            return themes.setRecNo(row + 1);
        if (caseless < 0 && NameMatching::sameName(stored, wanted))
            caseless = row;
    }
    return caseless >= 0 && themes.setRecNo(caseless + 1);
}

QString notFound(const QString &name, const QString &catalogue)
{
    return QStringLiteral("no type named \"%1\" in the catalogue %2").arg(name, catalogue);
}

} // namespace TypeLookup
