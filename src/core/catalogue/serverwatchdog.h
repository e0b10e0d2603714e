#pragma once

#include <QSqlDatabase>
#include <QString>

// Breaks a server connection whose answer does not come. The server ends a
// statement at statement_timeout and says so, but when the path to it hangs
// (a proxy or tunnel process that stopped while its host stays up, so the
// system still answers keepalives) that answer never arrives, and a call into
// the driver would wait for ever. A watchdog thread looks at each watched
// connection's socket about once a second: when a request went out after the
// last answer and nothing has come back for longer than the limit, it shuts
// the socket down, so the waiting call returns with a lost connection.
//
// What "a request went out after the last answer" means depends on the socket:
// over TCP the system's byte counters, read at every answer the driver takes
// in (libpq's result event), tell it exactly; on a Unix socket (a peer on this
// machine) only a request its peer has not taken in at all is seen.
namespace ServerWatchdog {

// The allowance over the statement timeout for the server's answer to travel
// back.
constexpr int MarginMs = 10000;

// Watches the open server connection db: a request may wait for its answer
// limitMs at most (0: for ever). Called again, it changes the limit.
void watch(const QSqlDatabase &db, int limitMs);

// When the watchdog broke db's connection: the limit its request had waited
// beyond, in milliseconds; otherwise 0.
int brokenAfterMs(const QSqlDatabase &db);

// The message for a connection the watchdog broke, naming the address and
// the limit in whole seconds.
QString brokenText(const QString &location, int waitedMs);

} // namespace ServerWatchdog
