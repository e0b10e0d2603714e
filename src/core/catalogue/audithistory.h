#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// Reading the audit trail back (audittrail.h): its rows oldest first, each
// with the row's values before and after under the program's column names,
// whichever dialect wrote them (a server keeps JSON keys in lower case).
namespace AuditHistory {

using Values = QList<QPair<QString, QVariant>>; // column, value; in table order

struct Entry {
    qint64 id = 0;
    QString changedAt; // UTC, "2026-12-13T09:15:02.125Z"
    QString login;     // empty when a program that does not name it wrote the row
    QString action;    // INSERT, UPDATE or DELETE
    QString table;
    qint64 key = 0;
    QString typeName;
    std::optional<Values> oldValues; // none for an insert
    std::optional<Values> newValues; // none for a delete
    // The change set the row belongs to: the key of the first row its
    // transaction wrote; 0 for a row of none (written before the trail had
    // change sets, or by a program that does not fill them).
    qint64 changeSet = 0;

    // The entry the row is shown in: its change set, or the row alone.
    qint64 entry() const { return changeSet != 0 ? changeSet : id; }
};

// The columns an entry changed: for an update those whose value differs, for
// an insert or a delete every column.
QStringList changedColumns(const Entry &entry);

// The lower bound of a --since text: a date "2026-12-13" or a time
// "2026-12-13T09:15" or "2026-12-13T09:15:02", UTC as the trail keeps it.
// Empty for anything else.
QString sinceBound(const QString &text);

// The entries changed at or after since (all when empty) and, when typeName is
// given, those of that type: its exact name, or ignoring letter case when no
// entry has the exact name. The rows of one change set come together, in key
// order, and the sets in the order they began (the key of their first row):
// on a server two editors' transactions may write their rows interleaved.
// Throws CatalogueError; a catalogue older than the trail is named as such.
QList<Entry> read(const QSqlDatabase &db, const QString &since, const QString &typeName);
// The same, each entry handed to take as it is read, oldest first: the trail
// is never held in memory (a million rows are a gigabyte as entries), so a
// command can write each entry out as it comes.
void read(const QSqlDatabase &db, const QString &since, const QString &typeName,
          const std::function<void(const Entry &)> &take);

} // namespace AuditHistory
