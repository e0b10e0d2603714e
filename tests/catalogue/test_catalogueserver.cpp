// A catalogue on a PostgreSQL server, on a server of the test's own.
#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "cataloguerevision.h"
#include "catalogueschema.h"
#include "serverconnection.h"
#include "silentserver.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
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

    // init-db on a server: the file's schema in the server's words, at the
    // current version and revision 0, which the catalogue's opening accepts.
    void createdCatalogueOpens()
    {
        const QString url = m_server->url(m_server->createDatabase());
        ServerConnection::createCatalogue(url);
        const QString name = CatalogueConnection::uniqueName();
        {
            const QSqlDatabase db = CatalogueConnection::open(url, name);
            QCOMPARE(CatalogueSchema::readVersion(db), CatalogueSchema::CurrentVersion);
            QCOMPARE(CatalogueRevision::read(db), std::optional<qint64>(0));
            QCOMPARE(CatalogueConnection::fileOf(db), url);
            QVERIFY(!CatalogueConnection::isReadOnly(db));
        }
        CatalogueConnection::close(name);
    }

    // A database that holds a catalogue is not made again, and keeps its rows.
    void secondInitRefused()
    {
        const QString database = m_server->createDatabase();
        ServerConnection::createCatalogue(m_server->url(database));
        m_server->exec(database, QStringLiteral("INSERT INTO Themes (Name) VALUES ('Бензин')"));
        try {
            ServerConnection::createCatalogue(m_server->url(database));
            QFAIL("a second init-db was accepted");
        } catch (const CatalogueError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("уже содержит каталог")),
                     qPrintable(error.message()));
        }
        QCOMPARE(m_server->value(database, QStringLiteral("SELECT count(*) FROM Themes")).toInt(),
                 1);
    }

    // The schema's rules hold on the server as in a file: keys handed out by
    // the server, names required, deletes cascading, numbers kept as doubles,
    // and every transaction that changes rows raising the revision once.
    void schemaRules()
    {
        const QString database = m_server->createDatabase();
        ServerConnection::createCatalogue(m_server->url(database));
        const auto value = [&](const char *sql) {
            return m_server->value(database, QString::fromUtf8(sql));
        };
        const auto run = [&](const char *sql) { m_server->exec(database, QString::fromUtf8(sql)); };
        run("INSERT INTO Themes (Name) VALUES ('Бензин')");
        run("INSERT INTO Themes (Name) VALUES ('Дизель')");
        QCOMPARE(value("SELECT min(Theme) FROM Themes").toInt(), 1);
        QCOMPARE(value("SELECT max(Theme) FROM Themes").toInt(), 2);
        run("INSERT INTO Mixs (Name, Theme) VALUES ('АИ-92', 1)");
        run("INSERT INTO Components (Mix, Name, MinConc, MaxConc, IsGroup, Enabled)"
            " VALUES (1, 'Бензол', 0.1234567890123, 1e-300, 0, 1)");
        run("INSERT INTO Components (Mix, Name) VALUES (1, 'Толуол')");
        run("INSERT INTO Divides (Mix, CompIndex1, CompIndex2, MinConc, MaxConc, Enabled)"
            " VALUES (1, 1, 2, 0.5, 2, 1)");
        QCOMPARE(value("SELECT MinConc FROM Components WHERE Component = 1").toDouble(),
                 0.1234567890123);
        QCOMPARE(value("SELECT MaxConc FROM Components WHERE Component = 1").toDouble(), 1e-300);
        QCOMPARE(value("SELECT Name2 FROM DivideFull").toString(), QStringLiteral("Толуол"));
        QCOMPARE(value("SELECT Revision FROM CatalogueRevision").toInt(), 6);

        for (const char *refused :
             {"INSERT INTO Themes (Name) VALUES ('')", "INSERT INTO Themes (Comment) VALUES ('x')",
              "INSERT INTO Mixs (Name, Theme) VALUES ('', 1)",
              "INSERT INTO Mixs (Name, Theme) VALUES ('x', 99)"}) {
            const QString name = CatalogueConnection::uniqueName();
            {
                const QSqlDatabase db = CatalogueConnection::open(m_server->url(database), name);
                QSqlQuery query(db);
                QVERIFY2(!query.exec(QString::fromUtf8(refused)), refused);
            }
            CatalogueConnection::close(name);
        }
        QCOMPARE(value("SELECT Revision FROM CatalogueRevision").toInt(), 6);

        run("DELETE FROM Themes WHERE Theme = 1");
        QCOMPARE(value("SELECT count(*) FROM Mixs").toInt(), 0);
        QCOMPARE(value("SELECT count(*) FROM Components").toInt(), 0);
        QCOMPARE(value("SELECT count(*) FROM Divides").toInt(), 0);
        QCOMPARE(value("SELECT Revision FROM CatalogueRevision").toInt(), 7);
    }

    // Opening names the address (never a password) and the server's reason.
    void openRefused()
    {
        const QString empty = m_server->createDatabase();
        const QString missingSocket = QStringLiteral("postgresql://postgres@/velmar?host=%1/none")
                                          .arg(m_server->socketFolder());
        for (const QString &url : {m_server->url(empty), missingSocket}) {
            const QString name = CatalogueConnection::uniqueName();
            try {
                CatalogueConnection::open(url, name);
                QFAIL("opened");
            } catch (const CatalogueError &error) {
                QVERIFY2(error.message().startsWith(
                             QStringLiteral("Невозможно открыть базу данных : ") + url),
                         qPrintable(error.message()));
            }
            QVERIFY(!QSqlDatabase::contains(name));
        }
    }

    // A server that takes the connection and never answers: the open gives up
    // after the address's connect_timeout and says so; the connection is gone.
    void silentServerTimesOut()
    {
        SilentServer silent;
        QVERIFY(silent.isListening());
        const QString name = CatalogueConnection::uniqueName();
        try {
            CatalogueConnection::open(silent.url(2), name);
            QFAIL("opened");
        } catch (const CatalogueError &error) {
            QCOMPARE(error.message(), CatalogueConnection::openErrorText(
                                          silent.url(2), ServerConnection::timeoutReason(2)));
            QVERIFY2(error.message().contains(QStringLiteral("не ответил за 2 с")),
                     qPrintable(error.message()));
        }
        QVERIFY(!QSqlDatabase::contains(name));
        QVERIFY(silent.clientClosed());
    }

    void cleanupTestCase() { m_server.reset(); }

private:
    std::unique_ptr<TestServer> m_server;
};

QTEST_GUILESS_MAIN(TestCatalogueServer)
#include "test_catalogueserver.moc"
