#pragma once

#include <QSqlDatabase>
#include <QString>

class CatalogueError;

// Making a lost connection to a catalogue server again. A server that was
// restarted, or a network that went away for a while, leaves the program's
// connection broken: libpq says so after the first statement that meets it,
// and every statement after that fails too. Reopening the same connection
// (same name, same address, same waits) lets everything that reads and writes
// by the connection's name go on as before.
namespace ServerReconnect {

// What became of an action that failed: it did not fail for a lost
// connection; the connection was made again (the action may be tried once
// more); or the connection is still lost (the operator gave up waiting, or
// the server does not answer).
enum class Outcome { NotLost, Reconnected, StillLost };

// True for a server connection libpq knows to be broken (or one that is no
// longer open); false for a file, and for a server connection that works.
bool isLost(const QSqlDatabase &db);

// Closes the connection and opens it again with the address and the waits
// it was opened with, then prepares it as opening did (ServerConnection).
// Throws CatalogueError ("Невозможно подключиться к серверу каталога <address>"
// and the server's reason); the connection stays lost then, and may be
// reopened again later.
void reopen(const QString &connectionName);

} // namespace ServerReconnect
