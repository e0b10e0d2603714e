// velmarident with a catalogue on a PostgreSQL server the test starts itself.
#include "testserver.h"

#include <QProcess>
#include <QTest>

class TestCliServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
    }

    // init-db makes the schema in an existing database once; a second time
    // is refused and changes nothing.
    void initDb()
    {
        const QString database = m_server->createDatabase();
        const QString url = m_server->url(database);
        Run run = velmarident({QStringLiteral("init-db"), url});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("created %1\n").arg(url));
        QCOMPARE(m_server->value(database, QStringLiteral("SELECT Version FROM SchemaVersion")),
                 QVariant(2));

        run = velmarident({QStringLiteral("init-db"), url});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("уже содержит каталог")), qPrintable(run.err));
    }

    // Refused before anything reaches a server: the message says why and
    // never shows the password.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("password in the user part")
            << QStringList{"init-db", "postgresql://lab:Secret42@/velmar?host=/nonexistent"} << 2
            << "~/.pgpass";
        QTest::newRow("password as a parameter")
            << QStringList{"init-db",
                           "postgresql://lab@/velmar?host=/nonexistent&password=Secret42"}
            << 2 << "PGPASSWORD";
        QTest::newRow("example on a server")
            << QStringList{"init-db", "postgresql:///velmar", "--example"} << 1 << "--example";
        QTest::newRow("unknown sslmode")
            << QStringList{"init-db", "postgresql:///velmar?sslmode=on"} << 2 << "sslmode=on";
    }
    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        const Run run = velmarident(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(expected), qPrintable(run.err));
        QVERIFY2(!run.err.contains(QLatin1String("Secret42")), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
    }

    void cleanupTestCase() { m_server.reset(); }

private:
    struct Run {
        int exitCode;
        QString out;
        QString err;
    };
    static Run velmarident(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral(VELMARIDENT_EXE), arguments);
        if (!process.waitForFinished(120000))
            return {-1, QString(), QStringLiteral("did not finish")};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    std::unique_ptr<TestServer> m_server;
};

QTEST_GUILESS_MAIN(TestCliServer)
#include "test_cliserver.moc"
