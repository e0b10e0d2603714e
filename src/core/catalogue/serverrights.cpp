/*
 * Keeps the login and write right of each connection, keyed by connection name and guarded by one
 * mutex. ask() fills an entry from the server, mayWrite() and login() read it, and forget() drops
 * it. An absent entry reads as an empty login that may not write.
 */
#include "serverrights.h"

#include "sqlstatement.h"

#include <QHash>
#include <QMutex>
#include <QSqlQuery>

namespace ServerRights {

namespace {

// The defaults are what an unasked connection gets through QHash::value().
struct Rights {
    QString login;
    bool mayWrite = false;
};

QMutex rightsMutex;
QHash<QString, Rights> rightsByConnection;

} // namespace

// The second column is false when the transaction is read-only, or when any of the 4 tables lacks
// any of the 3 rights, across all 12 pairs.
void ask(const QSqlDatabase &db)
{
    // Every right on every table an edit touches; a server in read-only mode
    // (a standby, or default_transaction_read_only) refuses writes whatever
    // the rights say.
    QSqlQuery query = SqlStatement::execute(
        db,
        QStringLiteral("SELECT session_user::text,"
                       " current_setting('transaction_read_only') = 'off'"
                       " AND bool_and(has_table_privilege(current_user, t.name, r.name))"
                       " FROM unnest(ARRAY['themes', 'mixs', 'components', 'divides']) AS t(name),"
                       " unnest(ARRAY['INSERT', 'UPDATE', 'DELETE']) AS r(name)"),
        {});
    Rights rights;
    // With no row, the defaults are stored: no login and no write right.
    if (query.next()) {
        rights.login = query.value(0).toString();
        rights.mayWrite = query.value(1).toBool();
    }
    SqlStatement::checkEnd(db, query);
    // The lock covers only the store, not the query. Asking again replaces the entry.
    QMutexLocker lock(&rightsMutex);
    rightsByConnection.insert(db.connectionName(), rights);
}

bool mayWrite(const QSqlDatabase &db)
{
    QMutexLocker lock(&rightsMutex);
    return rightsByConnection.value(db.connectionName()).mayWrite;
}

QString login(const QSqlDatabase &db)
{
    QMutexLocker lock(&rightsMutex);
    return rightsByConnection.value(db.connectionName()).login;
}

void forget(const QString &connectionName)
{
    QMutexLocker lock(&rightsMutex);
    rightsByConnection.remove(connectionName);
}

} // namespace ServerRights
