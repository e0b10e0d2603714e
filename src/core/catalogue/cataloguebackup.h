#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

// A consistent copy of a catalogue, taken while other programs read and edit it.
// Copying the file itself is not one: changes still in the -wal file are
// missed, and a page half-written by a writer may be copied.
namespace CatalogueBackup {

// Writes the catalogue behind db, as one committed state (SQLite's VACUUM INTO,
// a read transaction of its own), to a work file in dest's folder
// (TargetWorkFile), checks that the copy is a sound catalogue, syncs it and
// renames it to dest: a failure, or a kill at any point, leaves whatever dest
// held before, and the next backup to dest removes what a killed one left. db must not be inside a
// transaction. A catalogue on a server is refused, naming pg_dump and
// copy-catalogue instead. Throws CatalogueError (dest is the catalogue itself, the copy
// failed or is unsound) or FileWriteError.
void write(const QSqlDatabase &db, const QString &dest);

// The same for the catalogue at location (a file or a server address), over a
// connection of its own opened and closed here. Returns the revision the copy
// holds, read from the copy itself (nothing for a catalogue without one).
std::optional<qint64> write(const QString &location, const QString &dest, int busyTimeoutMs);

} // namespace CatalogueBackup
