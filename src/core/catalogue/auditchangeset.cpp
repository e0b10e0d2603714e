// The change set of a file's trail rows, kept per connection through SQLite's
// own interface on the handle Qt's driver opened.
#include "auditchangeset.h"

#include "catalogueerror.h"
#include "serverschema.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace AuditChangeSet {

namespace {

// What one connection's transaction numbered its rows with; 0 before its
// first trail row. Owned by SQLite (freed with the function).
struct State {
    sqlite3_int64 changeSet = 0;
};

void changeSetOf(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    auto *state = static_cast<State *>(sqlite3_user_data(context));
    if (argc != 1 || sqlite3_value_type(argv[0]) != SQLITE_INTEGER) {
        sqlite3_result_error(context, "velmar_change_set takes the trail row's key", -1);
        return;
    }
    if (state->changeSet == 0)
        state->changeSet = sqlite3_value_int64(argv[0]);
    sqlite3_result_int64(context, state->changeSet);
}

// A transaction's end, committed or rolled back, closes its change set.
int committed(void *data)
{
    static_cast<State *>(data)->changeSet = 0;
    return 0; // the commit goes ahead
}

void rolledBack(void *data)
{
    static_cast<State *>(data)->changeSet = 0;
}

void destroy(void *data)
{
    delete static_cast<State *>(data);
}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

void follow(const QSqlDatabase &db)
{
    if (ServerSchema::isServer(db))
        return;
    sqlite3 *connection = handleOf(db);
    if (!connection)
        throw CatalogueError(
            QStringLiteral("Соединение с каталогом не даёт доступа к SQLite: журнал изменений "
                           "не может объединить записи одной команды."));
    auto *state = new State;
    // SQLite frees the state with the function: when the connection closes,
    // or when a later call gives the connection a new one.
    const int code = sqlite3_create_function_v2(connection, FunctionName, 1, SQLITE_UTF8, state,
                                                changeSetOf, nullptr, nullptr, destroy);
    if (code != SQLITE_OK)
        throw CatalogueError(QString::fromUtf8(sqlite3_errmsg(connection)), code);
    sqlite3_commit_hook(connection, committed, state);
    sqlite3_rollback_hook(connection, rolledBack, state);
}

} // namespace AuditChangeSet
