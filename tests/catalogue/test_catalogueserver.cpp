// A catalogue on a PostgreSQL server, on a server of the test's own.
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTest>

class TestCatalogueServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
    }

    // Each test gets a database of its own; the socket folder and port of the
    // address reach the server.
    void databasesOfTheirOwn()
    {
        const QString first = m_server->createDatabase();
        const QString second = m_server->createDatabase();
        QVERIFY(first != second);
        m_server->exec(first, QStringLiteral("CREATE TABLE T (A INTEGER)"));
        QCOMPARE(m_server
                     ->value(second, QStringLiteral("SELECT count(*) FROM pg_tables WHERE "
                                                    "tablename = 't'"))
                     .toInt(),
                 0);
        QCOMPARE(m_server->url(first), QStringLiteral("postgresql://postgres@/%1?host=%2&port=5432")
                                           .arg(first, m_server->socketFolder()));
    }

    // Stopping waits for the server: its socket and process are gone after.
    void stopLeavesNoServer()
    {
        TestServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.error()));
        const QString socket = server.socketFolder() + QStringLiteral("/.s.PGSQL.5432");
        QVERIFY(QFile::exists(socket));
        server.stop();
        QVERIFY(!QFile::exists(socket));
        QVERIFY(!QFile::exists(server.socketFolder() + QStringLiteral("/data/postmaster.pid")));
    }

    void cleanupTestCase() { m_server.reset(); }

private:
    std::unique_ptr<TestServer> m_server;
};

QTEST_GUILESS_MAIN(TestCatalogueServer)
#include "test_catalogueserver.moc"
