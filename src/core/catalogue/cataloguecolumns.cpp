#include "cataloguecolumns.h"

namespace CatalogueSql {

QString selectAll(const QString &table)
{
    return QStringLiteral("SELECT * FROM ") + table;
}

QString selectWhere(const QString &table, const QString &column)
{
    return QStringLiteral("SELECT * FROM %1 WHERE %2=:%2").arg(table, column);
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
