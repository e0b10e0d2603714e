/*
 * Maps a catalogue column name, compared in lower case, to the heading its grid shows, falling
 * back to the name itself when no grid uses it.
 */
#include "columnheadings.h"

#include "cataloguecolumns.h"

#include <QHash>

namespace ColumnHeadings {

QString of(const QString &table, const QString &column)
{
    namespace C = CatalogueColumns;
    // Built on the first call; the keys are lower-cased, so lookups ignore the caller's case.
    static const QHash<QString, QString> headings{
        {C::Name.toLower(), QStringLiteral("Наименование")},
        {C::GostName.toLower(), QStringLiteral("Наименование(в стандарте)")},
        {C::Comment.toLower(), QStringLiteral("Описание")},
        {C::GostTheme.toLower(), QStringLiteral("Польз.")},
        {C::MinConc.toLower(), QStringLiteral("Минимал.")},
        {C::MaxConc.toLower(), QStringLiteral("Максимал.")},
        {C::IsGroup.toLower(), QStringLiteral("Группа")},
        {C::Enabled.toLower(), QStringLiteral("Выкл.")},
        {C::CompIndex1.toLower(), QStringLiteral("Делимое")},
        {C::CompIndex2.toLower(), QStringLiteral("Делитель")},
        {C::Theme.toLower(), QStringLiteral("Тип")},
        {C::Mix.toLower(), QStringLiteral("Сорт")},
    };
    // Example: "MAXCONC" and "maxconc" both give "Максимал.".
    const QString key = column.toLower();
    // A component's Name is its name in the method, beside its name in the standard.
    if (key == C::Name.toLower()
        && table.compare(CatalogueTables::Components, Qt::CaseInsensitive) == 0)
        return QStringLiteral("Наименование(в методе)");
    // An unknown column is returned unchanged, in the case the caller gave.
    return headings.value(key, column);
}

} // namespace ColumnHeadings
