#include "serverconnection.h"

#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "catalogueschema.h"
#include "catalogueversion.h"
#include "libpq.h"
#include "serveraddress.h"
#include "servernotices.h"
#include "serverrights.h"
#include "serverschema.h"
#include "serverwatchdog.h"

#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>
#include <limits>

namespace ServerConnection {

namespace {

QMutex locationsMutex;
QHash<QString, QString> locations;
// The busy timeout each open connection was made with, for making it again.
QHash<QString, int> busyTimeouts;

void checkIsCatalogue(const QSqlDatabase &db)
{
    const QStringList present = ServerSchema::relations(db);
    for (const char *name : {"themes", "mixs", "components", "divides", "dividefull"}) {
        if (!present.contains(QLatin1String(name))) {
            QString text = QStringLiteral("База данных не является каталогом: нет таблиц "
                                          "Themes, Mixs, Components, Divides.");
            // An empty database is most likely one IT made for the catalogue
            // and has not filled yet: say what fills it.
            if (present.isEmpty())
                text += QStringLiteral(" Каталог в пустой базе данных создаёт команда "
                                       "velmarident init-db АДРЕС [--example].");
            throw CatalogueError(text);
        }
    }
}

// Connects and runs prepare on the connection; on any failure the connection
// is removed and the error names the address (without a password) and the
// reason after the heading.
QSqlDatabase connect(const QString &location, const QString &connectionName, const QString &heading,
                     const std::function<void(const QSqlDatabase &)> &prepare)
{
    const QString shown = ServerAddress::withoutPassword(location);
    const ServerAddress::Address address = ServerAddress::parse(location);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    try {
        // Qt's driver needs libpq too: without it, the missing library is the
        // reason to give.
        if (!LibPq::get())
            throw CatalogueError(LibPq::loadError());
        if (!db.isValid()) {
            throw CatalogueError(QStringLiteral("Нет драйвера PostgreSQL для Qt (пакет "
                                                "libqt6sql6-psql)."));
        }
        ServerAddress::apply(address, db);
        if (!db.open()) {
            if (db.lastError().text().contains(QLatin1String("timeout expired")))
                throw CatalogueError(timeoutReason(timeoutSeconds(address)));
            throw CatalogueError(errorText(db.lastError()));
        }
        ServerNotices::route(db);
        prepare(db);
    } catch (const CatalogueError &error) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw CatalogueError(QStringLiteral("%1 : %2\n%3").arg(heading, shown, error.message()), 0,
                             error.detail(), error.kind());
    }
    return db;
}

// The session's waits, from the busy timeout. lock_timeout 0 would mean "no
// limit" to the server, while a busy timeout of 0 means "do not wait": the
// shortest wait the server knows stands for it.
//
// A statement_timeout the address gives (options=-c statement_timeout=…) is
// kept. The watchdog breaks the connection when an answer has not come a
// margin after the statement timeout, which the server would have sent.
void limitWaits(const QSqlDatabase &db, int busyTimeoutMs)
{
    int statementMs = statementTimeoutMs(busyTimeoutMs);
    ServerWatchdog::watch(db, watchdogLimitMs(statementMs));
    auto run = [&db](const QString &sql) {
        QSqlQuery query(db);
        if (!query.exec(sql))
            throw CatalogueError(errorText(query.lastError()));
        return query;
    };
    run(QStringLiteral("SET lock_timeout = %1").arg(qMax(1, busyTimeoutMs)));
    QSqlQuery given = run(
        QStringLiteral("SELECT setting, source FROM pg_settings WHERE name = 'statement_timeout'"));
    if (given.next() && given.value(1).toString() == QLatin1String("client"))
        statementMs = given.value(0).toInt();
    else
        run(QStringLiteral("SET statement_timeout = %1").arg(statementMs));
    ServerWatchdog::watch(db, watchdogLimitMs(statementMs));
}

} // namespace

int statementTimeoutMs(int busyTimeoutMs)
{
    constexpr int allowanceMs = 60000;
    return qMax(0, busyTimeoutMs) > std::numeric_limits<int>::max() - allowanceMs
               ? std::numeric_limits<int>::max()
               : qMax(0, busyTimeoutMs) + allowanceMs;
}

int watchdogLimitMs(int statementTimeoutMs)
{
    if (statementTimeoutMs <= 0)
        return 0;
    return statementTimeoutMs > std::numeric_limits<int>::max() - ServerWatchdog::MarginMs
               ? std::numeric_limits<int>::max()
               : statementTimeoutMs + ServerWatchdog::MarginMs;
}

int timeoutSeconds(const ServerAddress::Address &address)
{
    const QString given = address.option(QStringLiteral("connect_timeout"));
    if (given.isEmpty())
        return address.option(QStringLiteral("service")).isEmpty()
                   ? ServerAddress::DefaultConnectTimeoutSeconds
                   : 0;
    // libpq takes 1 for 2.
    return given.toInt() == 1 ? 2 : given.toInt();
}

QString timeoutReason(int seconds)
{
    const QString waited =
        seconds > 0 ? QStringLiteral("за %1 с").arg(seconds) : QStringLiteral("за время ожидания");
    return QStringLiteral("Сервер не ответил %1 (connect_timeout). Проверьте, что сервер "
                          "работает и доступен с этого компьютера; для медленной сети "
                          "увеличьте connect_timeout в адресе каталога.")
        .arg(waited);
}

QString errorText(const QSqlError &error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

void createCatalogue(const QString &location)
{
    const QString name = CatalogueConnection::uniqueName();
    connect(location, name, QStringLiteral("Невозможно создать базу данных"),
            [](const QSqlDatabase &db) {
                if (ServerSchema::relations(db).contains(QLatin1String("themes"))) {
                    throw CatalogueError(QStringLiteral("База данных уже содержит каталог. "
                                                        "Каталог не создан, база не изменена."));
                }
                CatalogueSchema::create(db);
            });
    CatalogueConnection::close(name);
}

QSqlDatabase open(const QString &location, const QString &connectionName, int busyTimeoutMs)
{
    const QString shown = ServerAddress::withoutPassword(location);
    // The location is known before prepare(), which names it in its notices.
    {
        QMutexLocker lock(&locationsMutex);
        locations.insert(connectionName, shown);
    }
    QSqlDatabase db;
    try {
        db = connect(location, connectionName, QStringLiteral("Невозможно открыть базу данных"),
                     [busyTimeoutMs](const QSqlDatabase &opened) {
                         limitWaits(opened, busyTimeoutMs);
                         checkIsCatalogue(opened);
                         // A login that may not write gets a read-only
                         // catalogue; an older one is read as it is.
                         ServerRights::ask(opened);
                         CatalogueVersion::prepare(opened, ServerRights::mayWrite(opened));
                     });
    } catch (...) {
        forget(connectionName);
        throw;
    }
    QMutexLocker lock(&locationsMutex);
    busyTimeouts.insert(connectionName, busyTimeoutMs);
    return db;
}

void prepareAgain(const QSqlDatabase &db)
{
    int busyTimeoutMs = CatalogueConnection::DefaultBusyTimeoutMs;
    {
        QMutexLocker lock(&locationsMutex);
        busyTimeoutMs = busyTimeouts.value(db.connectionName(), busyTimeoutMs);
    }
    ServerNotices::route(db);
    limitWaits(db, busyTimeoutMs);
    checkIsCatalogue(db);
    ServerRights::ask(db);
}

QSqlDatabase openUnprepared(const QString &location, const QString &connectionName,
                            int busyTimeoutMs)
{
    const QString shown = ServerAddress::withoutPassword(location);
    QSqlDatabase db =
        connect(location, connectionName, QStringLiteral("Невозможно открыть базу данных"),
                [busyTimeoutMs](const QSqlDatabase &opened) {
                    limitWaits(opened, busyTimeoutMs);
                    checkIsCatalogue(opened);
                    ServerRights::ask(opened);
                });
    QMutexLocker lock(&locationsMutex);
    locations.insert(connectionName, shown);
    return db;
}

QString locationOf(const QSqlDatabase &db)
{
    QMutexLocker lock(&locationsMutex);
    return locations.value(db.connectionName());
}

void forget(const QString &connectionName)
{
    QMutexLocker lock(&locationsMutex);
    locations.remove(connectionName);
    busyTimeouts.remove(connectionName);
}

} // namespace ServerConnection
