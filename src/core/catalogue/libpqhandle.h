#pragma once

#include <QSqlDatabase>

struct pg_conn;

// libpq's own connection behind a Qt server connection, for what Qt's driver
// does not offer (the socket, the connection's state); nullptr for a
// connection that is not Qt's PostgreSQL driver.
pg_conn *libpqConnection(const QSqlDatabase &db);
