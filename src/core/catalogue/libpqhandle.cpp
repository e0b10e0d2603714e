#include "libpqhandle.h"

#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>

pg_conn *libpqConnection(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // Qt's driver hands out libpq's connection as "pg_conn*" (PGconn's struct).
    if (!handle.isValid() || qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}
