#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

// The address of a catalogue on a PostgreSQL server, in libpq's URL form:
//   postgresql://user@host:5432/velmar?sslmode=verify-full
//   postgresql:///?service=velmar                  (everything from the service file)
//   postgresql://user@/velmar?host=/run/postgresql (a Unix socket folder)
// Any other location is a catalogue file.
//
// A password never belongs in the address: it would end up in settings files,
// shell histories and messages. An address holding one is refused with a message
// saying where it belongs (~/.pgpass, the service file, the environment); the
// message shows the address with the password left out. The same goes for
// `sslpassword`.
//
// Parameters are checked here, so a mistake is named before any connection is
// tried: unknown names, an `sslmode` libpq does not know, a `connect_timeout`
// that is not a number of seconds. Without a `connect_timeout` (in the address
// or a service file) a connection gives up after DefaultConnectTimeoutSeconds,
// so a server that does not answer cannot hold the program for ever.
namespace ServerAddress {

constexpr int DefaultConnectTimeoutSeconds = 10;

struct Address {
    QString host; // host names, addresses or socket folders, comma-separated
    QString port; // ports, comma-separated, one per host or one for all
    QString user;
    QString database;
    // Every other libpq parameter, in the order written (sslmode, service, …).
    QList<QPair<QString, QString>> options;

    QString option(const QString &name) const;
};

// True for a location that names a server (postgresql:// or postgres://).
bool isServer(const QString &location);

// Parses a server address. Throws CatalogueError naming what is wrong; the
// message never holds a password.
Address parse(const QString &location);

// The address with a password (in its user part or as a parameter) left out,
// for messages.
QString withoutPassword(const QString &location);

// Prepares a connection of Qt's PostgreSQL driver (QPSQL) for the address:
// host, port, user and database name, the rest as connection options, and
// connect_timeout when the address does not set it.
void apply(const Address &address, QSqlDatabase &db);

// The address as libpq's connection string ("host='…' port='…' …"), with
// connect_timeout as apply() adds it.
QString connectionString(const Address &address);

} // namespace ServerAddress
