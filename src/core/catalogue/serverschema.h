#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What a catalogue on a PostgreSQL server does differently from a file, kept in
// the schema and connection layer so that everything above runs one code path:
// - keys are identity columns (the server's sequence hands out a new key,
//   where a file counts on AUTOINCREMENT);
// - numbers are DOUBLE PRECISION (SQLite's REAL is a double; the server's REAL
//   is not); flags stay 0/1 integers, as the program binds them;
// - the schema version is a one-row table SchemaVersion (a file keeps it in
//   SQLite's user_version);
// - the revision triggers call one trigger function;
// - tables, columns and triggers are found in the server's catalogue tables,
//   in the connection's current schema, not in sqlite_master.
// Unquoted names are folded to lower case by the server, so the program's
// names work unchanged and names read back compare ignoring case.
namespace ServerSchema {

// True for a connection through Qt's PostgreSQL driver.
bool isServer(const QSqlDatabase &db);

// A table statement of the file's schema in the server's words.
QString translated(const QString &fileStatement);

// The statements that create the schema version table and set it to version.
QStringList versionTable(int version);

// The revision's trigger function (raising the revision once per
// transaction) and one trigger per table and event.
QStringList revisionTriggers(const QString &revisionTable,
                             const QList<QPair<QString, QString>> &triggerTables);

// The comparison that holds for two equal values and for two nulls: "IS" in
// a file, "IS NOT DISTINCT FROM" on a server.
QString sameValueOperator(const QSqlDatabase &db);

// Reads and writes the schema version (0 when there is no version table).
int readVersion(const QSqlDatabase &db);
void writeVersion(const QSqlDatabase &db, int version);

// Names of the tables and views, columns of one, and triggers, in the current
// schema (lower case, as the server keeps them).
QStringList relations(const QSqlDatabase &db);
QStringList columnsOf(const QSqlDatabase &db, const QString &table);
QStringList triggers(const QSqlDatabase &db);

} // namespace ServerSchema
