#include "readsnapshot.h"

#include "libpq.h"
#include "serverschema.h"
#include "sqlstatement.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Whether the connection is inside a transaction already. The server says so
// through libpq; SQLite refuses a nested BEGIN, which the caller takes as the
// same answer.
bool serverInTransaction(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    // Qt's driver hands out libpq's connection as "pg_conn*" (PGconn's struct).
    if (!handle.isValid() || qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return false;
    PGconn *connection = *static_cast<PGconn *const *>(handle.constData());
    // A connection of Qt's driver means libpq is loaded already.
    const LibPq *pq = LibPq::get();
    return connection && pq && pq->PQtransactionStatus(connection) != PQTRANS_IDLE;
}

} // namespace

bool ReadSnapshot::serverInTransaction(const QSqlDatabase &db)
{
    return ServerSchema::isServer(db) && ::serverInTransaction(db);
}

ReadSnapshot::ReadSnapshot(const QSqlDatabase &db)
    : m_db(db)
{
    QSqlQuery begin(m_db);
    if (ServerSchema::isServer(m_db)) {
        if (serverInTransaction(m_db))
            return;
        if (!begin.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ")))
            throw SqlStatement::errorOf(m_db, begin);
    } else if (!begin.exec(QStringLiteral("BEGIN"))) {
        // "cannot start a transaction within a transaction": reads join it.
        if (begin.lastError().text().contains(QLatin1String("within a transaction")))
            return;
        throw SqlStatement::errorOf(m_db, begin);
    }
    m_begun = true;
}

ReadSnapshot::~ReadSnapshot()
{
    if (!m_begun)
        return;
    // Nothing was meant to be written; should anything have been, COMMIT keeps
    // it. A server's transaction aborted by a failed read ends with the same
    // statement (it is rolled back). A lost connection has nothing to end.
    QSqlQuery end(m_db);
    if (!end.exec(QStringLiteral("COMMIT")))
        end.exec(QStringLiteral("ROLLBACK"));
}
