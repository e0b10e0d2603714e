#include "audithistory.h"

#include "audittrail.h"
#include "catalogueerror.h"
#include "catalogueschema.h"
#include "sqlstatement.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace AuditHistory {

namespace {

// The stored JSON object under the program's column names, in table order; a
// key the table does not know is kept as it is written, after them.
std::optional<Values> valuesOf(const QString &table, const QVariant &stored)
{
    if (stored.isNull() || stored.toString().isEmpty())
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(stored.toString().toUtf8()).object();
    Values values;
    QStringList used;
    for (const QString &column : AuditTrail::auditedColumns(table)) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.key().compare(column, Qt::CaseInsensitive) == 0) {
                values.append({column, it.value().toVariant()});
                used << it.key();
                break;
            }
        }
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!used.contains(it.key()))
            values.append({it.key(), it.value().toVariant()});
    }
    return values;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    bool numberA = false;
    bool numberB = false;
    const double x = a.toDouble(&numberA);
    const double y = b.toDouble(&numberB);
    if (numberA && numberB && a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString)
        return x == y;
    return a.toString() == b.toString();
}

QVariant valueIn(const Values &values, const QString &column)
{
    for (const auto &[name, value] : values)
        if (name == column)
            return value;
    return QVariant();
}

} // namespace

QStringList changedColumns(const Entry &entry)
{
    QStringList columns;
    if (entry.oldValues && entry.newValues) {
        for (const auto &[column, value] : *entry.newValues)
            if (!sameValue(valueIn(*entry.oldValues, column), value))
                columns << column;
        return columns;
    }
    for (const auto &[column, value] : entry.newValues ? *entry.newValues : *entry.oldValues)
        columns << column;
    return columns;
}

QString sinceBound(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() == 10) {
        const QDate date = QDate::fromString(trimmed, Qt::ISODate);
        return date.isValid() ? date.toString(Qt::ISODate) : QString();
    }
    for (const char *format : {"yyyy-MM-dd'T'HH:mm", "yyyy-MM-dd'T'HH:mm:ss"}) {
        const QDateTime time = QDateTime::fromString(trimmed, QLatin1String(format));
        if (time.isValid())
            return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    return QString();
}

QList<Entry> read(const QSqlDatabase &db, const QString &since, const QString &typeName)
{
    if (const int version = CatalogueSchema::readVersion(db); version < 3) {
        throw CatalogueError(QStringLiteral("В каталоге версии %1 нет журнала изменений: его ведут "
                                            "каталоги с версии 3.")
                                 .arg(qMax(version, 1)));
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2")
                      .arg(AuditTrail::columns().join(QStringLiteral(", ")), AuditTrail::Table);
    QVariantMap params;
    if (!since.isEmpty()) {
        sql += QStringLiteral(" WHERE ChangedAt >= :Since");
        params.insert(QStringLiteral("Since"), since);
    }
    sql += QStringLiteral(" ORDER BY Id");
    QSqlQuery query = SqlStatement::execute(db, sql, params);
    QList<Entry> entries;
    while (query.next()) {
        Entry entry;
        entry.id = query.value(0).toLongLong();
        entry.changedAt = query.value(1).toString();
        entry.login = query.value(2).toString();
        entry.action = query.value(3).toString();
        entry.table = query.value(4).toString();
        entry.key = query.value(5).toLongLong();
        entry.typeName = query.value(6).toString();
        entry.oldValues = valuesOf(entry.table, query.value(7));
        entry.newValues = valuesOf(entry.table, query.value(8));
        entries << entry;
    }
    SqlStatement::checkEnd(db, query);
    if (typeName.isEmpty())
        return entries;

    const QString wanted = typeName.trimmed();
    for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        QList<Entry> ofType;
        for (const Entry &entry : entries)
            if (entry.typeName.trimmed().compare(wanted, cs) == 0)
                ofType << entry;
        if (!ofType.isEmpty())
            return ofType;
    }
    return {};
}

} // namespace AuditHistory
