// Catalogue addresses on a PostgreSQL server: what reaches Qt's driver, and
// what is refused before any connection is tried.
#include "catalogueerror.h"
#include "serveraddress.h"

#include <QSqlDatabase>
#include <QTest>

class TestServerAddress : public QObject
{
    Q_OBJECT

private slots:
    void isServer_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("server");
        QTest::newRow("url") << "postgresql://lab@db:5432/velmar" << true;
        QTest::newRow("short scheme") << "postgres:///velmar" << true;
        QTest::newRow("service") << "postgresql:///?service=velmar" << true;
        QTest::newRow("file") << "/var/lib/velmarident/velmarbase2.db" << false;
        QTest::newRow("relative file") << "postgresql.db" << false;
        QTest::newRow("folder named like it") << "postgresql:/x" << false;
        // A URL's scheme is case-insensitive.
        QTest::newRow("upper-case scheme") << "POSTGRESQL://lab@db/velmar" << true;
        QTest::newRow("mixed-case short scheme") << "Postgres:///velmar" << true;
    }
    void isServer()
    {
        QFETCH(QString, location);
        QFETCH(bool, server);
        QCOMPARE(ServerAddress::isServer(location), server);
    }

    // The connection string Qt's driver is given: host, port and options as
    // libpq parameters, user and database apart; the default time-out and
    // liveness checks (keepalives, tcp_user_timeout) unless the address or a
    // service sets them.
    void driverOptions_data()
    {
        const QString live =
            QStringLiteral("keepalives=1;keepalives_idle=30;keepalives_interval=10;"
                           "keepalives_count=3;tcp_user_timeout=30000");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("options");
        QTest::newRow("host and port")
            << "postgresql://lab@db.example.org:5433/velmar"
            << "lab"
            << "velmar"
            << "host='db.example.org';port='5433';connect_timeout=10;" + live;
        QTest::newRow("no port") << "postgresql://lab@db/velmar"
                                 << "lab"
                                 << "velmar"
                                 << "host='db';connect_timeout=10;" + live;
        QTest::newRow("socket folder")
            << "postgresql://lab@/velmar?host=/run/postgresql&port=5432"
            << "lab"
            << "velmar"
            << "host='/run/postgresql';port='5432';connect_timeout=10;" + live;
        QTest::newRow("encoded socket folder") << "postgresql:///velmar?host=%2Ftmp%2Fpg%20x"
                                               << ""
                                               << "velmar"
                                               << "host='/tmp/pg x';connect_timeout=10;" + live;
        QTest::newRow("service") << "postgresql:///?service=velmar"
                                 << ""
                                 << ""
                                 << "service='velmar'";
        QTest::newRow("ssl and timeout")
            << "postgresql://lab@db/velmar?sslmode=verify-full&connect_timeout=3"
            << "lab"
            << "velmar"
            << "host='db';" + live + ";sslmode='verify-full';connect_timeout='3'";
        QTest::newRow("own keepalive and user timeout")
            << "postgresql://lab@db/velmar?keepalives_idle=5&tcp_user_timeout=0"
            << "lab"
            << "velmar"
            << "host='db';connect_timeout=10;keepalives=1;keepalives_interval=10;"
               "keepalives_count=3;keepalives_idle='5';tcp_user_timeout='0'";
        QTest::newRow("ipv6 hosts") << "postgresql://[::1]:5433,db2/velmar"
                                    << ""
                                    << "velmar"
                                    << "host='::1,db2';port='5433,';connect_timeout=10;" + live;
        QTest::newRow("query overrides") << "postgresql://a@h/d?user=b&dbname=e&host=g"
                                         << "b"
                                         << "e"
                                         << "host='g';connect_timeout=10;" + live;
        QTest::newRow("quote in value")
            << "postgresql:///v?application_name=it's"
            << ""
            << "v"
            << "connect_timeout=10;" + live + ";application_name='it\\'s'";
    }
    void driverOptions()
    {
        QFETCH(QString, location);
        QFETCH(QString, user);
        QFETCH(QString, database);
        QFETCH(QString, options);
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QTest::currentDataTag());
        ServerAddress::apply(ServerAddress::parse(location), db);
        QCOMPARE(db.userName(), user);
        QCOMPARE(db.databaseName(), database);
        QCOMPARE(db.connectOptions(), options);
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QTest::currentDataTag());
    }

    // A password is refused wherever it stands, with the places it belongs,
    // and the message never shows it.
    void passwordRefused_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("shown");
        QTest::newRow("user part") << "postgresql://lab:Secret42@db/velmar"
                                   << "postgresql://lab@db/velmar";
        QTest::newRow("with @ in it") << "postgresql://lab:Se@cret42@db/velmar"
                                      << "postgresql://lab@db/velmar";
        QTest::newRow("parameter") << "postgresql://lab@db/velmar?password=Secret42&sslmode=require"
                                   << "postgresql://lab@db/velmar?sslmode=require";
        QTest::newRow("encoded parameter") << "postgresql:///velmar?pass%77ord=Secret42"
                                           << "postgresql:///velmar";
        QTest::newRow("ssl key password") << "postgresql:///velmar?sslpassword=Secret42"
                                          << "postgresql:///velmar";
        QTest::newRow("upper-case scheme") << "POSTGRESQL://alice:Secret42@db/velmar"
                                           << "POSTGRESQL://alice@db/velmar";
    }
    void passwordRefused()
    {
        QFETCH(QString, location);
        QFETCH(QString, shown);
        QCOMPARE(ServerAddress::withoutPassword(location), shown);
        try {
            ServerAddress::parse(location);
            QFAIL("a password was accepted");
        } catch (const CatalogueError &error) {
            QVERIFY2(!error.fullText().contains(QLatin1String("Secret42")),
                     qPrintable(error.fullText()));
            QVERIFY(error.message().contains(shown));
            for (const char *place : {"~/.pgpass", "pg_service.conf", "PGPASSWORD"})
                QVERIFY2(error.message().contains(QLatin1String(place)), place);
        }
    }

    void mistakesNamed_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("named");
        QTest::newRow("unknown parameter") << "postgresql:///v?sslmod=require"
                                           << "sslmod";
        QTest::newRow("unknown sslmode") << "postgresql:///v?sslmode=verify"
                                         << "sslmode=verify";
        QTest::newRow("timeout not seconds") << "postgresql:///v?connect_timeout=5s"
                                             << "connect_timeout=5s";
        QTest::newRow("port not a number") << "postgresql://db:http/v"
                                           << "http";
        QTest::newRow("semicolon") << "postgresql:///v?application_name=a;b"
                                   << "\";\"";
        QTest::newRow("parameter without value") << "postgresql:///v?sslmode"
                                                 << "sslmode";
        QTest::newRow("open bracket") << "postgresql://[::1/v"
                                      << "IPv6";
    }
    void mistakesNamed()
    {
        QFETCH(QString, location);
        QFETCH(QString, named);
        try {
            ServerAddress::parse(location);
            QFAIL("a wrong address was accepted");
        } catch (const CatalogueError &error) {
            QVERIFY2(error.message().contains(named), qPrintable(error.message()));
            QVERIFY2(error.message().startsWith(QStringLiteral("Неверный адрес каталога")),
                     qPrintable(error.message()));
        }
    }

    // A misspelt parameter may hold a password: it is named, and no value of
    // the address's parameters is shown.
    void unknownParameterValuesNotShown_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("named");
        QTest::newRow("password in capitals") << "postgresql://anna@db/v?Password=Secret42"
                                              << "Password";
        QTest::newRow("misspelt, after a known one")
            << "postgresql://anna@db/v?sslmode=require&passwrd=Secret42"
            << "passwrd";
        QTest::newRow("before a known one")
            << "postgresql://anna@db/v?pass=Secret42&application_name=Secret42"
            << "pass";
    }
    void unknownParameterValuesNotShown()
    {
        QFETCH(QString, location);
        QFETCH(QString, named);
        try {
            ServerAddress::parse(location);
            QFAIL("an unknown parameter was accepted");
        } catch (const CatalogueError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("неизвестный параметр ") + named),
                     qPrintable(error.message()));
            QVERIFY2(!error.fullText().contains(QLatin1String("Secret42")),
                     qPrintable(error.fullText()));
            QVERIFY2(error.message().contains(QLatin1String("anna@db/v")),
                     qPrintable(error.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestServerAddress)
#include "test_serveraddress.moc"
