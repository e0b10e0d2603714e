/*
 * Hands the server's notices for a PostgreSQL connection to Qt's warning log through libpq's
 * notice processor.
 */
#include "servernotices.h"

#include "libpq.h"

#include <QDebug>
#include <QSqlDriver>
#include <QVariant>

namespace ServerNotices {

namespace {

void toMessageLog(void *, const char *message)
{
    const QString text = QString::fromUtf8(message).trimmed();
    if (!text.isEmpty())
        qWarning().noquote() << text;
}

} // namespace

void route(const QSqlDatabase &db)
{
    // Only Qt's PostgreSQL driver hands out a "pg_conn*" handle. Anything else leaves libpq's
    // default in place.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // Qt's driver hands out libpq's connection as "pg_conn*" (PGconn's struct).
    if (!handle.isValid() || qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return;
    const LibPq *pq = LibPq::get();
    if (PGconn *connection = *static_cast<PGconn *const *>(handle.constData()); connection && pq)
        pq->PQsetNoticeProcessor(connection, toMessageLog, nullptr);
}

} // namespace ServerNotices
