#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The catalogue's audit trail: every insert, update and delete of a type,
// grade, component or ratio writes one row of AuditTrail in the changing
// transaction, by triggers on the four tables, whichever program makes the
// change. A row says when (UTC, ISO 8601 text), who (the login), what
// (INSERT, UPDATE or DELETE), which table and key, the name of the type the
// row belongs to, and the row's values before and after as JSON objects.
//
// On a server the triggers call one trigger function that runs with its
// owner's rights (SECURITY DEFINER) and names session_user: the editors need
// no right to write the trail, and given only SELECT on it they can neither
// change nor delete it. In a file the same table and triggers are a record,
// not a guard: whoever may write the file may change it. A trigger in a file
// cannot know the login, so each connection of this program that may write
// adds a temporary trigger that fills the login into the rows it writes; rows
// written by another program keep an empty login.
//
// From schema version 4 a row names its change set: the rows one transaction
// wrote share the key of the first of them (auditchangeset.h), so one command
// reads back as one entry; older rows have none and each stands alone.
namespace AuditTrail {

inline const QString Table = QStringLiteral("AuditTrail");

// The columns of the trail, in table order.
namespace Column {
inline const QString Id = QStringLiteral("Id");
inline const QString ChangedAt = QStringLiteral("ChangedAt");
inline const QString Login = QStringLiteral("Login");
inline const QString Action = QStringLiteral("Action");
inline const QString TableName = QStringLiteral("TableName");
inline const QString RowKey = QStringLiteral("RowKey");
inline const QString TypeName = QStringLiteral("TypeName");
inline const QString OldValues = QStringLiteral("OldValues");
inline const QString NewValues = QStringLiteral("NewValues");
inline const QString ChangeSet = QStringLiteral("ChangeSet");
} // namespace Column

// The schema version that added the column ChangeSet.
constexpr int ChangeSetVersion = 4;

// The columns of the trail of a catalogue of that schema version, in table order.
QStringList columns(int version);

// The tables the trail records and the columns of each (the key first), as
// the program names them.
QStringList auditedTables();
QStringList auditedColumns(const QString &table);

// The names of the trail's triggers: one per table and event.
QStringList triggerNames();

// Creates the table and its triggers (in the server's words on a server).
// Runs inside the caller's transaction. Throws CatalogueError.
void create(const QSqlDatabase &db);

// Adds the column ChangeSet, the index the history is read in (each change set
// together, in the order they began), and on a server the trigger function
// that fills it. Runs inside the caller's transaction. Throws CatalogueError.
void addChangeSet(const QSqlDatabase &db);

// Gives a writable file connection the login it names in the rows it writes
// and the change set it numbers them with (the temporary trigger above). The
// catalogue must have the column ChangeSet. Does nothing on a server. Throws
// CatalogueError.
void nameLogin(const QSqlDatabase &db, const QString &login);

// Records an upgrade of the schema: one row with the action UPGRADE, the
// table SchemaVersion, the new version as its key, {"Version": from} before
// and {"Version": to} after, and the login (the server's session user, or this
// process's user in a file). Runs inside the upgrading transaction, after the
// trail exists. Throws CatalogueError.
void recordUpgrade(const QSqlDatabase &db, int from, int to);

// The login of this process's user.
QString osLogin();

} // namespace AuditTrail
