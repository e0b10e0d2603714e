#include "cataloguecolumns.h"

namespace CatalogueSql {

QString keyOf(const QString &table)
{
    namespace Tables = CatalogueTables;
    namespace Column = CatalogueColumns;
    if (table == Tables::Themes)
        return Column::Theme;
    if (table == Tables::Mixs)
        return Column::Mix;
    if (table == Tables::Components)
        return Column::Component;
    if (table == Tables::Divides || table == Tables::DivideFull)
        return Column::Divide;
    return QString();
}

namespace {

// A server returns rows in whatever order its storage holds them, which a
// replace or an update changes: the catalogue's lists come in key order, so
// the same content always gives the same list and the same answers.
QString inKeyOrder(const QString &table)
{
    const QString key = keyOf(table);
    return key.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + key;
}

} // namespace

QString selectAll(const QString &table)
{
    return QStringLiteral("SELECT * FROM ") + table + inKeyOrder(table);
}

QString selectWhere(const QString &table, const QString &column)
{
    return QStringLiteral("SELECT * FROM %1 WHERE %2=:%2").arg(table, column) + inKeyOrder(table);
}

QString deleteWhere(const QString &table, const QString &column)
{
    return QStringLiteral("DELETE FROM %1 WHERE %2=:%2").arg(table, column);
}

QString insert(const QString &table, const QStringList &columns)
{
    QStringList markers;
    for (const QString &column : columns)
        markers << QLatin1Char(':') + column;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QLatin1Char(',')), markers.join(QLatin1Char(',')));
}

QString list(const QStringList &columns, const QString &alias)
{
    if (alias.isEmpty())
        return columns.join(QStringLiteral(", "));
    QStringList qualified;
    for (const QString &column : columns)
        qualified << alias + QLatin1Char('.') + column;
    return qualified.join(QStringLiteral(", "));
}

} // namespace CatalogueSql
