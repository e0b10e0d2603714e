#pragma once

#include <QSqlDatabase>
#include <QString>

// The SQLite connection to a catalogue file, shared by the desktop program and the
// command-line tool: foreign keys on, WAL journal, and a busy timeout so that one
// program waits for the other's write instead of failing at once.
namespace CatalogueConnection {

constexpr int DefaultBusyTimeoutMs = 5000;

// A connection name not used before in this process.
QString uniqueName();

// Opens the catalogue under the given connection name and checks that it can be
// read and written. Throws CatalogueError with
// "Невозможно открыть базу данных : <path>" and the reason on the next line; the
// connection is removed again in that case.
QSqlDatabase open(const QString &path, const QString &connectionName,
                  int busyTimeoutMs = DefaultBusyTimeoutMs);

// Closes and removes the connection.
void close(const QString &connectionName);

// The message for a catalogue that cannot be opened.
QString openErrorText(const QString &path, const QString &reason);

} // namespace CatalogueConnection
