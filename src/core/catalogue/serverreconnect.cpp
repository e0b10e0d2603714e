/*
 * Detects a broken PostgreSQL catalogue connection and reopens it under the same name. On failure
 * it wraps the error with the server's address.
 */
#include "serverreconnect.h"

#include "catalogueerror.h"
#include "libpq.h"
#include "libpqhandle.h"
#include "serverconnection.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

namespace ServerReconnect {

bool isLost(const QSqlDatabase &db)
{
    // Non-PostgreSQL and invalid connections are never lost. A closed server connection always is.
    if (!db.isValid() || db.driverName() != QLatin1String("QPSQL"))
        return false;
    if (!db.isOpen())
        return true;
    PGconn *connection = libpqConnection(db);
    const LibPq *pq = LibPq::get();
    // A missing handle or unloaded libpq also counts as lost.
    return !connection || !pq || pq->PQstatus(connection) == CONNECTION_BAD;
}

void reopen(const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    const QString location = ServerConnection::locationOf(db);
    // The address, the user and the options stay with the connection: closing
    // and opening it connects afresh with them.
    db.close();
    try {
        // A failed open becomes a CatalogueError, so both failures reach the same handler below.
        if (!db.open())
            throw CatalogueError(ServerConnection::errorText(db.lastError()));
        ServerConnection::prepareAgain(db);
    } catch (const CatalogueError &error) {
        // The connection is closed again, so a half-prepared connection is not left open. The
        // message gains the address, and kind and detail are kept.
        db.close();
        throw CatalogueError(QStringLiteral("Невозможно подключиться к серверу каталога %1\n%2")
                                 .arg(location, error.message()),
                             0, error.detail(), error.kind());
    }
}

} // namespace ServerReconnect
