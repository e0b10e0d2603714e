#pragma once

#include <QSqlDatabase>
#include <QString>

// What the server lets the login of a catalogue connection do, asked once when
// the catalogue is opened. The server enforces the rights; the program only
// follows them, so that a login that may not change the catalogue gets the
// read-only catalogue's behaviour (an edit refused at once, with the reason)
// instead of an edit that the server refuses at its end.
namespace ServerRights {

// Asks the server for the login (session_user) and whether it may insert,
// update and delete the rows of types, grades, components and ratios in a
// transaction that may write. Throws CatalogueError when the question fails.
void ask(const QSqlDatabase &db);

// False for a connection whose login may not change the catalogue (and for a
// connection never asked).
bool mayWrite(const QSqlDatabase &db);

// The login the server knows the connection by; empty when never asked.
QString login(const QSqlDatabase &db);

// Forgets what was asked for a connection that is being closed.
void forget(const QString &connectionName);

} // namespace ServerRights
