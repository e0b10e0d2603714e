#include "rawconnection.h"

#include "serveraddress.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>

namespace {
QAtomicInt counter;
}

RawConnection::RawConnection(const QString &path)
    : m_name(QStringLiteral("raw-connection-%1").arg(counter.fetchAndAddRelaxed(1)))
{
    const bool server = ServerAddress::isServer(path);
    QSqlDatabase db = QSqlDatabase::addDatabase(
        server ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), m_name);
    if (server) {
        ServerAddress::apply(ServerAddress::parse(path), db);
    } else {
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    if (!db.open())
        qFatal("cannot open %s: %s", qPrintable(path), qPrintable(db.lastError().text()));
}

RawConnection::~RawConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase RawConnection::db() const
{
    return QSqlDatabase::database(m_name, false);
}

bool RawConnection::tryExec(const QString &sql)
{
    QSqlQuery query(db());
    return query.exec(sql);
}

void RawConnection::exec(const QString &sql)
{
    QSqlQuery query(db());
    if (!query.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
}

QVariant RawConnection::value(const QString &sql)
{
    QSqlQuery query(db());
    if (!query.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    return query.next() ? query.value(0) : QVariant();
}
