// Rights on a server catalogue, set by the shipped roles script and enforced
// by the server: an editor edits, a reader reads and is refused every edit at
// once, a refusal the server makes in the middle of an operation leaves
// nothing half-written, and a lost connection is a message, not a crash.
#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "exchangexml.h"
#include "moduletables.h"
#include "rawconnection.h"
#include "refusededits.h"
#include "scripteddialogs.h"
#include "serverconnection.h"
#include "silentserver.h"
#include "tdbmodule.h"
#include "testserver.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <memory>

class TestCatalogueRoles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void scriptRunsAgain();
    void editorEdits();
    void readerRefusedAtOnce_data();
    void readerRefusedAtOnce();
    void serverRefusalMidwayWritesNothing();
    void refusalAfterOpeningSaysWhoAndKeepsTheRow();
    void readRightTakenIsARefusedRead();
    void lostConnectionIsAMessage();
    void hungEditorsLocksAreFreed();

private:
    int count(const QString &sql) { return m_server->value(m_database, sql).toInt(); }
    std::unique_ptr<TDBModule> module(const QString &login);

    std::unique_ptr<TestServer> m_server;
    QString m_database;
    ScriptedDialogs m_dialogs;
};

void TestCatalogueRoles::initTestCase()
{
    if (TestServer::binFolder().isEmpty())
        QSKIP("PostgreSQL is not installed (Debian package postgresql): roles are not tested");
    m_server = std::make_unique<TestServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
    // The people: two editors and a reader, added as the README tells IT to.
    // The roles are the cluster's, made by the script in the first database.
    const QString first = m_server->createDatabase();
    ServerConnection::createCatalogue(m_server->url(first));
    const QString output = m_server->runScript(first, QStringLiteral(VELMAR_ROLES_SCRIPT));
    QVERIFY2(output.isNull(), qPrintable(output));
    m_server->exec(first, QStringLiteral("CREATE ROLE alice LOGIN IN ROLE velmar_editor;"
                                         "CREATE ROLE bob LOGIN IN ROLE velmar_editor;"
                                         "CREATE ROLE rita LOGIN IN ROLE velmar_reader"));
}

void TestCatalogueRoles::cleanupTestCase()
{
    m_server.reset();
}

// Every case gets a catalogue of its own, with one type in it, under the roles.
void TestCatalogueRoles::init()
{
    m_dialogs.clear();
    m_database = m_server->createDatabase();
    ServerConnection::createCatalogue(m_server->url(m_database));
    m_server->exec(m_database,
                   QStringLiteral("INSERT INTO Themes (Name, GostTheme) VALUES ('Бензины', 1);"
                                  "INSERT INTO Mixs (Name, Theme) VALUES ('АИ-92', 1);"
                                  "INSERT INTO Components (Mix, Name) VALUES (1, 'Бензол')"));
    const QString output = m_server->runScript(m_database, QStringLiteral(VELMAR_ROLES_SCRIPT));
    QVERIFY2(output.isNull(), qPrintable(output));
}

std::unique_ptr<TDBModule> TestCatalogueRoles::module(const QString &login)
{
    auto db = std::make_unique<TDBModule>(m_server->url(m_database, login));
    showRefusedEdits(*db, m_dialogs);
    return db;
}

// A second run changes nothing and fails on nothing: the roles exist, the
// owner owns.
void TestCatalogueRoles::scriptRunsAgain()
{
    QCOMPARE(m_server->runScript(m_database, QStringLiteral(VELMAR_ROLES_SCRIPT)), QString());
    QCOMPARE(m_server
                 ->value(m_database, QStringLiteral("SELECT string_agg(DISTINCT "
                                                    "pg_get_userbyid(relowner)::text, ',') FROM "
                                                    "pg_class WHERE relnamespace = "
                                                    "'public'::regnamespace"))
                 .toString(),
             QStringLiteral("velmar_owner"));
    QVERIFY(!m_server
                 ->value(m_database, QStringLiteral("SELECT rolcanlogin FROM pg_roles WHERE "
                                                    "rolname = 'velmar_owner'"))
                 .toBool());
}

// An editor adds, changes and deletes through the module, copies a type, and
// the revision follows (its trigger runs with the owner's rights).
void TestCatalogueRoles::editorEdits()
{
    auto db = module(QStringLiteral("alice"));
    QVERIFY(!db->IsReadOnly());
    const int revision = count(QStringLiteral("SELECT Revision FROM CatalogueRevision"));
    const int theme = db->InsertTheme(QStringLiteral("Дизели"), QString());
    db->InsertMix(QStringLiteral("Летнее"), QString(), theme);
    ThemeTable(*db).requery();
    QVERIFY(ThemeTable(*db).locate(QStringLiteral("Name"), QStringLiteral("Бензины")));
    ThemeTable(*db).setValue(QStringLiteral("Comment"), QStringLiteral("автомобильные"));
    QVERIFY(ThemeTable(*db).post());
    db->CopyCurrentPosition(QStringLiteral("Копия"));
    ComponentTable(*db).first();
    db->DeleteComponent();
    QVERIFY2(m_dialogs.shown.isEmpty(),
             qPrintable(m_dialogs.texts(ScriptedDialogs::Kind::Error).join(QLatin1Char('\n'))));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Themes")), 3);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Themes WHERE Comment = 'автомобильные'")),
             2);
    QVERIFY(count(QStringLiteral("SELECT Revision FROM CatalogueRevision")) > revision);
}

void TestCatalogueRoles::readerRefusedAtOnce_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("type name in the grid") << "edit";
    QTest::newRow("new grade") << "insert";
    QTest::newRow("copy of the type") << "copy";
    QTest::newRow("delete of the type") << "delete";
}

// A reader's catalogue is read-only for the program: the grid's edit is
// refused with the read-only text naming the login, an operation with the
// server's refusal; nothing changes, and reading goes on.
void TestCatalogueRoles::readerRefusedAtOnce()
{
    QFETCH(QString, operation);
    auto db = module(QStringLiteral("rita"));
    QVERIFY(db->IsReadOnly());
    QCOMPARE(ThemeTable(*db).asString(QStringLiteral("Name")), QStringLiteral("Бензины"));
    const QString before = m_server
                               ->value(m_database, QStringLiteral("SELECT string_agg(Name, ',') "
                                                                  "FROM (SELECT Name FROM Themes "
                                                                  "UNION ALL SELECT Name FROM "
                                                                  "Mixs UNION ALL SELECT Name "
                                                                  "FROM Components) n"))
                               .toString();
    if (operation == QLatin1String("edit")) {
        m_dialogs.expect(ScriptedDialogs::Kind::Error);
        ThemeTable(*db).setValue(QStringLiteral("Name"), QStringLiteral("Другое"));
        QVERIFY(!ThemeTable(*db).post());
        const QStringList errors = m_dialogs.texts(ScriptedDialogs::Kind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QStringLiteral("открыт только для чтения")),
                 qPrintable(errors.first()));
        QVERIFY2(errors.first().contains(QStringLiteral("rita")), qPrintable(errors.first()));
    } else {
        try {
            if (operation == QLatin1String("insert"))
                db->InsertMix(QStringLiteral("АИ-95"), QString(), 1);
            else if (operation == QLatin1String("copy"))
                db->CopyCurrentPosition(QStringLiteral("Копия"));
            else
                db->DeleteTheme();
            QFAIL("the server took a reader's change");
        } catch (const CatalogueError &error) {
            QCOMPARE(error.kind(), VelmarError::Kind::ReadOnly);
            QVERIFY2(error.message().contains(QStringLiteral("отказал пользователю rita")),
                     qPrintable(error.message()));
            QCOMPARE(error.sqlState(), QStringLiteral("42501"));
        }
    }
    QCOMPARE(m_server
                 ->value(m_database, QStringLiteral("SELECT string_agg(Name, ',') FROM (SELECT "
                                                    "Name FROM Themes UNION ALL SELECT Name FROM "
                                                    "Mixs UNION ALL SELECT Name FROM Components) "
                                                    "n"))
                 .toString(),
             before);
    ThemeTable(*db).requery();
    QCOMPARE(ThemeTable(*db).recordCount(), 1);
}

// An import that the server refuses part-way (here: components may no longer
// be added) takes back the type and grade it had already written.
void TestCatalogueRoles::serverRefusalMidwayWritesNothing()
{
    auto db = module(QStringLiteral("bob"));
    m_server->exec(m_database, QStringLiteral("REVOKE INSERT ON Components FROM velmar_editor"));
    try {
        db->CopyCurrentPosition(QStringLiteral("Копия"));
        QFAIL("the server took a component it refuses");
    } catch (const CatalogueError &error) {
        QCOMPARE(error.kind(), VelmarError::Kind::ReadOnly);
        QVERIFY2(error.message().contains(QStringLiteral("отказал пользователю bob")),
                 qPrintable(error.message()));
    }
    m_server->exec(m_database, QStringLiteral("GRANT INSERT ON Components TO velmar_editor"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Themes")), 1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Mixs")), 1);
    // The connection works on: the same copy now goes through.
    db->CopyCurrentPosition(QStringLiteral("Копия"));
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Components")), 2);
}

// A login that lost its rights after the catalogue was opened: the grid's
// edit comes back with the server's refusal for that login, and the row keeps
// its stored value.
void TestCatalogueRoles::refusalAfterOpeningSaysWhoAndKeepsTheRow()
{
    auto db = module(QStringLiteral("alice"));
    m_server->exec(m_database, QStringLiteral("REVOKE velmar_editor FROM alice"));
    m_dialogs.expect(ScriptedDialogs::Kind::Error);
    ThemeTable(*db).setValue(QStringLiteral("Name"), QStringLiteral("Другое"));
    const bool posted = ThemeTable(*db).post();
    m_server->exec(m_database, QStringLiteral("GRANT velmar_editor TO alice"));
    QVERIFY(!posted);
    const QStringList errors = m_dialogs.texts(ScriptedDialogs::Kind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(
                 QStringLiteral("Сервер отказал пользователю alice в изменении каталога")),
             qPrintable(errors.first()));
    QVERIFY2(errors.first().contains(QStringLiteral("нет права")), qPrintable(errors.first()));
    QCOMPARE(ThemeTable(*db).asString(QStringLiteral("Name")), QStringLiteral("Бензины"));
    QCOMPARE(m_server->value(m_database, QStringLiteral("SELECT Name FROM Themes")).toString(),
             QStringLiteral("Бензины"));
}

// IT takes a login out of the reader group while the program runs: the next
// re-read says the server refused reading, not a change.
void TestCatalogueRoles::readRightTakenIsARefusedRead()
{
    auto db = module(QStringLiteral("rita"));
    m_server->exec(m_database, QStringLiteral("REVOKE velmar_reader FROM rita"));
    // The roles are the server's: the later cases need rita a reader again.
    const auto restore = qScopeGuard(
        [this] { m_server->exec(m_database, QStringLiteral("GRANT velmar_reader TO rita")); });
    QString message;
    try {
        ThemeTable(*db).requery();
    } catch (const CatalogueError &error) {
        message = error.message();
    }
    QVERIFY2(
        message.startsWith(QStringLiteral("Сервер отказал пользователю rita в чтении каталога")),
        qPrintable(message));
    QVERIFY2(!message.contains(QStringLiteral("изменени")), qPrintable(message));
    // The server's words on the same line, without the driver's SQLSTATE line.
    QVERIFY2(!message.contains(QLatin1Char('\n')), qPrintable(message));
    QVERIFY2(!message.contains(QStringLiteral("(42501)")), qPrintable(message));
}

// The server ends the session (an administrator, a restart): the next edit
// says the connection is lost and that nothing was changed; the module stays
// usable for what needs no server.
void TestCatalogueRoles::lostConnectionIsAMessage()
{
    auto db = module(QStringLiteral("bob"));
    m_server->exec(m_database,
                   QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                  "WHERE usename = 'bob'"));
    m_dialogs.expect(ScriptedDialogs::Kind::Error);
    ThemeTable(*db).setValue(QStringLiteral("Comment"), QStringLiteral("новое"));
    QVERIFY(!ThemeTable(*db).post());
    const QStringList errors = m_dialogs.texts(ScriptedDialogs::Kind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("Связь с сервером каталога")),
             qPrintable(errors.first()));
    QVERIFY2(errors.first().contains(QStringLiteral("не изменён")), qPrintable(errors.first()));
    QCOMPARE(ThemeTable(*db).state(), TResultSet::State::Browse);
    QCOMPARE(ThemeTable(*db).asString(QStringLiteral("Name")), QStringLiteral("Бензины"));
    try {
        ThemeTable(*db).requery();
        QFAIL("a re-read without a connection succeeded");
    } catch (const CatalogueError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("Связь с сервером каталога")),
                 qPrintable(error.message()));
    }
    QCOMPARE(m_server->value(m_database, QStringLiteral("SELECT Comment FROM Themes")).toString(),
             QString());
}

// An editor whose connection hangs in the middle of a change (its proxy
// frozen) holds the revision row that every change raises. The server ends
// that session once it has been idle in its transaction for the roles
// script's time, which frees the row: another editor, willing to wait as long
// as it takes, gets its change in, and the hung change is rolled back.
void TestCatalogueRoles::hungEditorsLocksAreFreed()
{
    QCOMPARE(m_server->runScript(m_database, QStringLiteral(VELMAR_ROLES_SCRIPT),
                                 {QStringLiteral("idle_timeout=1s")}),
             QString());
    FrozenProxy proxy(m_server->socketFolder(), m_server->port());
    QVERIFY(proxy.isListening());
    RawConnection hung(proxy.url(m_database, QStringLiteral("alice")));
    hung.exec(QStringLiteral("BEGIN"));
    hung.exec(QStringLiteral("UPDATE Themes SET Comment = 'зависло'"));
    proxy.freeze();

    TDBModule other(m_server->url(m_database, QStringLiteral("bob")), nullptr, 600000);
    other.InsertTheme(QStringLiteral("Дизели"), QString());
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Themes WHERE Name = 'Дизели'")), 1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Themes WHERE Comment = 'зависло'")), 0);
}

QTEST_GUILESS_MAIN(TestCatalogueRoles)
#include "test_catalogueroles.moc"
