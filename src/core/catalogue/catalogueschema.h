#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The catalogue's tables and view in SQLite: Themes, Mixs, Components, Divides
// and DivideFull. Keys are AUTOINCREMENT counters; flags are 0/1 integers;
// deleting a type, grade or component deletes what depends on it.
//
// The schema's version is SQLite's user_version. Version 1 holds the tables and
// the view; version 2 adds the catalogue revision: a one-row table whose number
// triggers on the four tables raise with every changed row, in the changing
// transaction, whichever program makes the change; version 3 adds the audit
// trail (audittrail.h); version 4 its change sets, so one command's rows read
// back as one entry.
namespace CatalogueSchema {

// The version this program writes; older catalogues are brought up to it.
constexpr int CurrentVersion = 4;

// The table of the revision: one row, columns Id (always 1) and Revision.
inline const QString RevisionTable = QStringLiteral("CatalogueRevision");

// Creates the tables, indexes, view and revision on an open, empty database (a
// file, or a database on a server in the server's words) and sets its version
// to CurrentVersion. Throws CatalogueError.
void create(const QSqlDatabase &db);

// Creates a new catalogue file with the schema and nothing in it. Refuses (with
// CatalogueError) to touch an existing file.
void createFile(const QString &path);

// The schema version a catalogue states (0 for one written before versions
// were counted), and the writing of it: SQLite's user_version in a file, the
// SchemaVersion table on a server. Throw CatalogueError.
int readVersion(const QSqlDatabase &db);
void writeVersion(const QSqlDatabase &db, int version);

// The numbered step that brings a catalogue of version toVersion - 1 to
// toVersion (user_version is left to the caller). Runs inside the caller's
// transaction. Throws CatalogueError.
void upgradeStep(const QSqlDatabase &db, int toVersion);

// Checks that every table, view and column the program uses is there, and for
// version 2 and later the revision with its triggers, for version 3 and later
// the audit trail with its triggers (and from version 4 its change sets). Throws CatalogueError
// naming the table and the column (or trigger) that is missing.
void checkColumns(const QSqlDatabase &db, int version);

// Runs one statement; throws CatalogueError with the database's reason and
// SQLite's extended result code.
void exec(const QSqlDatabase &db, const QString &sql);

} // namespace CatalogueSchema
