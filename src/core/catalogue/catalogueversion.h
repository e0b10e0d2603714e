#pragma once

#include <QSqlDatabase>
#include <QString>

// The schema version of an opened catalogue (SQLite's user_version): a newer
// one than this program knows is refused, an older one is brought up to date by
// the schema's numbered steps after a copy of the file is kept beside it.
namespace CatalogueVersion {

// Reads the version of the catalogue behind db. A newer version is refused; an
// older one is upgraded when writable is true (a read-only catalogue is read as
// it is); then every table and column the program uses is checked. Returns the
// version the catalogue has afterwards. Throws CatalogueError.
int prepare(const QSqlDatabase &db, bool writable);

// The version a catalogue file states, without the checks; throws CatalogueError.
int read(const QSqlDatabase &db);

// The copy kept before an upgrade from version: "<file>.v<version>.bak", or with
// "-2", "-3" … before ".bak" when that name is taken.
QString upgradeCopyPath(const QString &path, int version);

} // namespace CatalogueVersion
