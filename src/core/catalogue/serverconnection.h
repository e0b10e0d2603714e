#pragma once

#include "serveraddress.h"

#include <QSqlDatabase>
#include <QString>

// The connection to a catalogue on a PostgreSQL server, through Qt's driver
// (QPSQL): the address is checked and parsed first (a password in it is
// refused before anything is sent), then the connection is made within the
// address's connect_timeout and the database checked to be a catalogue.
namespace ServerConnection {

// Opens the catalogue at a server address under the connection name. Throws
// CatalogueError ("Невозможно открыть базу данных : <address without password>"
// and the server's reason); the connection is removed again in that case.
// The session waits for another program's locks no longer than the busy
// timeout (lock_timeout) and gives up a statement at statementTimeoutMs();
// either ends as a file's busy catalogue does (ServerError, Reason::Busy).
QSqlDatabase open(const QString &location, const QString &connectionName, int busyTimeoutMs);

// Prepares a connection made again (ServerReconnect) as open() prepared it:
// the server's notices, the waits from the busy timeout it was opened with,
// the check that it is a catalogue, the login's rights. Throws CatalogueError
// with the server's reason.
void prepareAgain(const QSqlDatabase &db);

// The statement_timeout of a session with the busy timeout: the busy timeout
// and a minute more, so a statement that waits on something lock_timeout does
// not cover (or runs away) ends too, while the longest ordinary statement (a
// cascade over thousands of grades) has room to finish.
int statementTimeoutMs(int busyTimeoutMs);

// How long a request waits for its answer before the connection is broken
// (ServerWatchdog): the statement timeout and the watchdog's margin; 0 (for
// ever) when the statement timeout is off.
int watchdogLimitMs(int statementTimeoutMs);

// Opens it as open() does but leaves the schema version alone (no check, no
// upgrade): for the commands that look at or upgrade the schema themselves.
QSqlDatabase openUnprepared(const QString &location, const QString &connectionName,
                            int busyTimeoutMs);

// Creates the catalogue's schema in an existing database on a server (one
// transaction: all of it or nothing). Refuses a database that already holds a
// catalogue. Throws CatalogueError ("Невозможно создать базу данных : <address>"
// and the reason).
void createCatalogue(const QString &location);

// The address a connection was opened with (never holding a password); empty
// for a connection not opened here.
QString locationOf(const QSqlDatabase &db);

// Forgets the address of a connection that is being closed.
void forget(const QString &connectionName);

// The connect_timeout a connection to the address waits, in seconds: the
// address's, else ServerAddress's default; 0 with a service file (its own).
int timeoutSeconds(const ServerAddress::Address &address);

// Why a connection did not come: "Сервер не ответил за N с (connect_timeout)"
// and what to check; without the number when seconds is 0 (a service's
// time-out, not known here).
QString timeoutReason(int seconds);

// The text to show for a failed statement or connection: the server's message.
QString errorText(const QSqlError &error);

} // namespace ServerConnection
