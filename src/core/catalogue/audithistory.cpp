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

#include <limits>
#include <vector>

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

namespace {

// The schema version, refused when older than the trail.
int checkedVersion(const QSqlDatabase &db)
{
    const int version = CatalogueSchema::readVersion(db);
    if (version < 3) {
        throw CatalogueError(QStringLiteral("В каталоге версии %1 нет журнала изменений: его ведут "
                                            "каталоги с версии 3.")
                                 .arg(qMax(version, 1)));
    }
    return version;
}

// Rows of the trail read at a time: the statement of one page is done before
// its entries are handed on, so a slow reader of the output (a pager) never
// holds a file's lock against the catalogue's editors, and memory stays that
// of one page however long the trail is.
constexpr int PageRows = 2000;

Entry entryOf(const QSqlQuery &query)
{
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
    entry.changeSet = query.value(9).toLongLong();
    return entry;
}

} // namespace

void read(const QSqlDatabase &db, const QString &since, const QString &typeName,
          const std::function<void(const Entry &)> &take)
{
    // A catalogue not yet upgraded to change sets (a server's, read as it is)
    // reads its rows each alone.
    const bool changeSets = checkedVersion(db) >= AuditTrail::ChangeSetVersion;
    const QString idColumn = AuditTrail::Column::Id;
    const QString typeColumn = AuditTrail::Column::TypeName;
    const QString entryColumn = changeSets ? QStringLiteral("COALESCE(ChangeSet, Id)") : idColumn;
    QVariantMap params;
    QString where = QStringLiteral(" WHERE %1 <= :Last").arg(idColumn);
    if (!since.isEmpty()) {
        where += QStringLiteral(" AND ChangedAt >= :Since");
        params.insert(QStringLiteral("Since"), since);
    }
    // The trail as it stands now; what is written meanwhile comes next time.
    {
        QSqlQuery last = SqlStatement::execute(
            db, QStringLiteral("SELECT MAX(%1) FROM %2").arg(idColumn, AuditTrail::Table), {});
        if (!last.next() || last.value(0).isNull()) {
            SqlStatement::checkEnd(db, last);
            return;
        }
        params.insert(QStringLiteral("Last"), last.value(0).toLongLong());
    }

    // A type's entries: by its exact name when any entry has it, otherwise
    // ignoring letter case. Which of the two is known only after a look at
    // every name, taken first in a statement of the names alone.
    const QString wanted = typeName.trimmed();
    Qt::CaseSensitivity matching = Qt::CaseSensitive;
    if (!typeName.isEmpty()) {
        QSqlQuery names = SqlStatement::execute(
            db,
            QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(typeColumn, AuditTrail::Table) + where,
            params);
        bool exact = false;
        while (!exact && names.next())
            exact = names.value(0).toString().trimmed() == wanted;
        if (!exact)
            SqlStatement::checkEnd(db, names);
        matching = exact ? Qt::CaseSensitive : Qt::CaseInsensitive;
    }

    // Pages follow the entry (the change set) and the key within it.
    QStringList selected = AuditTrail::columns(3);
    selected << (changeSets ? AuditTrail::Column::ChangeSet : QStringLiteral("NULL"));
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2")
            .arg(selected.join(QStringLiteral(", ")), AuditTrail::Table)
        + where
        + QStringLiteral(" AND (%1 > :AfterEntry OR (%1 = :AfterEntry AND %2 > :After))"
                         " ORDER BY %1, %2 LIMIT %3")
              .arg(entryColumn, idColumn)
              .arg(PageRows);
    params.insert(QStringLiteral("AfterEntry"), std::numeric_limits<qint64>::min());
    params.insert(QStringLiteral("After"), std::numeric_limits<qint64>::min());
    for (;;) {
        std::vector<Entry> page;
        int rows = 0;
        qint64 afterEntry = 0;
        qint64 after = 0;
        {
            QSqlQuery query = SqlStatement::execute(db, sql, params);
            while (query.next()) {
                ++rows;
                after = query.value(0).toLongLong();
                afterEntry = query.value(9).isNull() ? after : query.value(9).toLongLong();
                if (!typeName.isEmpty()
                    && query.value(6).toString().trimmed().compare(wanted, matching) != 0)
                    continue;
                page.push_back(entryOf(query));
            }
            SqlStatement::checkEnd(db, query);
        }
        for (const Entry &entry : page)
            take(entry);
        if (rows < PageRows)
            return;
        params.insert(QStringLiteral("AfterEntry"), afterEntry);
        params.insert(QStringLiteral("After"), after);
    }
}

QList<Entry> read(const QSqlDatabase &db, const QString &since, const QString &typeName)
{
    QList<Entry> entries;
    read(db, since, typeName, [&entries](const Entry &entry) { entries << entry; });
    return entries;
}

} // namespace AuditHistory
