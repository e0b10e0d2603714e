#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The schema version of an opened catalogue (SQLite's user_version, a server's
// SchemaVersion table): a newer one than this program knows is refused. An
// older file the user may write is brought up to date on opening by the
// schema's numbered steps, after a copy of the file is kept beside it; the
// upgrade is announced (CatalogueNotices) and recorded in the audit trail. An
// older catalogue on a server is never upgraded by opening it: IT upgrades it
// with `velmarident upgrade-catalogue` as its owner, and until then every
// login reads it as it is, told in one sentence what to ask for. An older file
// the user may not write is read as it is and the user is told why.
namespace CatalogueVersion {

// Reads the version of the catalogue behind db, refuses a newer one, upgrades
// an older file when writable is true, and checks every table and column the
// program uses. Returns the version the catalogue has afterwards. Throws
// CatalogueError.
int prepare(const QSqlDatabase &db, bool writable);

// The sentence for a catalogue opened only for reading because its version is
// older than the program's (empty otherwise): what to ask IT for, or why the
// user cannot upgrade it. Such a connection is read-only whatever the rights.
QString heldBackText(const QSqlDatabase &db);

// Forgets what was noted for a connection that is being closed.
void forget(const QString &connectionName);

// What upgrade() did or, for a dry run, would do.
struct Upgrade {
    int from = 0;
    int to = 0;
    QString copy;       // the copy of a file kept before the upgrade
    QStringList grants; // what was granted to the catalogue's roles on a server
    bool upgraded = false;
};

// Brings the catalogue behind db (opened without prepare(): a plain
// connection) up to the program's version in one transaction: the numbered
// steps, on a server the roles' grants re-applied (roles.h), and one UPGRADE
// row in the audit trail naming the login. A current catalogue is left alone
// (upgraded false). With dryRun everything is done and rolled back, and no copy
// is kept. Throws CatalogueError.
Upgrade upgrade(const QSqlDatabase &db, bool dryRun);

// The same for the catalogue at location (a file or a server address), over a
// plain connection of its own opened and closed here. A file this user may
// not change is refused with the reason before anything is tried.
Upgrade upgrade(const QString &location, int busyTimeoutMs, bool dryRun);

// The version a catalogue file states, without the checks; throws CatalogueError.
int read(const QSqlDatabase &db);

// The copy kept before an upgrade from version: "<file>.v<version>.bak", or with
// "-2", "-3" … before ".bak" when that name is taken.
QString upgradeCopyPath(const QString &path, int version);

} // namespace CatalogueVersion
