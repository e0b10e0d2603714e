// Two editors on one catalogue, in a file and on a server of the test's own:
// the audit trail records every change with its login, the server keeps the
// editors from touching the trail, and a change of a row another editor
// changed since it was read is refused instead of written over.
#include "audithistory.h"
#include "audittrail.h"
#include "cataloguecolumns.h"
#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "cataloguestore.h"
#include "moduletables.h"
#include "scripteddialogs.h"
#include "serverconnection.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"
#include "testserver.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

const QString changedText = QStringLiteral("Запись изменена другой программой");

// The trail as "ACTION Table (type) columns", oldest first.
QStringList trail(const QString &location)
{
    const QString name = CatalogueConnection::uniqueName();
    QStringList lines;
    {
        const QSqlDatabase db = CatalogueConnection::open(location, name);
        for (const AuditHistory::Entry &entry : AuditHistory::read(db, {}, {}))
            lines << QStringLiteral("%1 %2 (%3) %4")
                         .arg(entry.action, entry.table, entry.typeName,
                              AuditHistory::changedColumns(entry).join(QLatin1Char(',')));
    }
    CatalogueConnection::close(name);
    return lines;
}

QStringList logins(const QString &location)
{
    const QString name = CatalogueConnection::uniqueName();
    QStringList names;
    {
        const QSqlDatabase db = CatalogueConnection::open(location, name);
        for (const AuditHistory::Entry &entry : AuditHistory::read(db, {}, {}))
            names << entry.login;
    }
    CatalogueConnection::close(name);
    return names;
}

} // namespace

class TestAuditTrail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
        // Two people who log in by name, members of the editors' group.
        m_server->exec(QStringLiteral("postgres"),
                       QStringLiteral("CREATE ROLE velmar_editors NOLOGIN"));
        for (const char *person : {"anna", "boris"})
            m_server->exec(QStringLiteral("postgres"),
                           QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE velmar_editors")
                               .arg(QLatin1String(person)));
    }

    void everyChangeRecorded_data() { locations(); }
    void everyChangeRecorded();
    void twoEditorsNamedAndTrailGuarded();
    void lostUpdateRefused_data() { locations(); }
    void lostUpdateRefused();
    void oneCommandOneChangeSet_data() { locations(); }
    void oneCommandOneChangeSet();

    void cleanup() { m_file.reset(); }
    void cleanupTestCase() { m_server.reset(); }

private:
    static void locations()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("file") << false;
        QTest::newRow("server") << true;
    }

    // A new empty catalogue: a file, or a server database the editors may
    // change and whose trail they may only read.
    QString catalogue(bool server, QString *database = nullptr)
    {
        if (!server) {
            m_file = std::make_unique<TempCatalogue>();
            return m_file->path();
        }
        const QString name = m_server->createDatabase();
        ServerConnection::createCatalogue(m_server->url(name));
        m_server->exec(name, QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON Themes, Mixs,"
                                            " Components, Divides TO velmar_editors"));
        m_server->exec(name, QStringLiteral("GRANT SELECT ON DivideFull, SchemaVersion, AuditTrail"
                                            " TO velmar_editors"));
        m_server->exec(
            name, QStringLiteral("GRANT SELECT, UPDATE ON CatalogueRevision TO velmar_editors"));
        m_server->exec(name, QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA public"
                                            " TO velmar_editors"));
        if (database)
            *database = name;
        return m_server->url(name);
    }

    // One type with a grade and two components, as an editor makes them.
    static void fill(const QString &location)
    {
        const QString name = CatalogueConnection::uniqueName();
        {
            const QSqlDatabase db = CatalogueConnection::open(location, name);
            for (const char *sql :
                 {"INSERT INTO Themes (Name, GostTheme) VALUES ('Бензины', 1)",
                  "INSERT INTO Mixs (Name, Theme) VALUES ('АИ-92', 1)",
                  "INSERT INTO Components (Mix, Name, MinConc, MaxConc, IsGroup, Enabled)"
                  " VALUES (1, 'Бензол', 0, 1, 0, 0)",
                  "INSERT INTO Components (Mix, Name, MinConc, MaxConc, IsGroup, Enabled)"
                  " VALUES (1, 'Толуол', 0, 5, 0, 0)"}) {
                QSqlQuery query(db);
                QVERIFY2(query.exec(QString::fromUtf8(sql)), qPrintable(query.lastError().text()));
            }
        }
        CatalogueConnection::close(name);
    }

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TempCatalogue> m_file;
};

// Inserts, an update naming only the column it changed, and a delete that
// takes the grade's components with it; each under the login of its maker.
void TestAuditTrail::everyChangeRecorded()
{
    QFETCH(bool, server);
    ScriptedDialogs dialogs;
    const QString location = catalogue(server);
    fill(location);
    {
        TDBModule module(location);
        TResultSet &components = ComponentTable(module);
        QVERIFY(components.locate(CatalogueColumns::Name, QStringLiteral("Толуол")));
        components.setValue(CatalogueColumns::MaxConc, 4.5);
        QVERIFY(components.post());
        // A post that changes no value records nothing.
        components.setValue(CatalogueColumns::MaxConc, 4.5);
        QVERIFY(components.post());
        module.DeleteMix();
    }
    QStringList lines = trail(location);
    // The order of a cascade's rows is the database's: a file deletes the
    // components before the grade, a server after it.
    std::sort(lines.begin() + 5, lines.end());
    QCOMPARE(lines,
             (QStringList{
                 QStringLiteral("INSERT Themes (Бензины) Theme,Name,Comment,GostTheme"),
                 QStringLiteral("INSERT Mixs (Бензины) Mix,Name,Theme,Comment"),
                 QStringLiteral("INSERT Components (Бензины) "
                                "Component,Mix,Name,GostName,MinConc,MaxConc,IsGroup,Enabled"),
                 QStringLiteral("INSERT Components (Бензины) "
                                "Component,Mix,Name,GostName,MinConc,MaxConc,IsGroup,Enabled"),
                 QStringLiteral("UPDATE Components (Бензины) MaxConc"),
                 QStringLiteral("DELETE Components () "
                                "Component,Mix,Name,GostName,MinConc,MaxConc,IsGroup,Enabled"),
                 QStringLiteral("DELETE Components () "
                                "Component,Mix,Name,GostName,MinConc,MaxConc,IsGroup,Enabled"),
                 QStringLiteral("DELETE Mixs (Бензины) Mix,Name,Theme,Comment"),
             }));
    const QString login = server ? TestServer::superuser() : AuditTrail::osLogin();
    QCOMPARE(logins(location), QStringList(lines.size(), login));

    // The update's values before and after, and the time as UTC text.
    const QString name = CatalogueConnection::uniqueName();
    {
        const QSqlDatabase db = CatalogueConnection::open(location, name);
        const QList<AuditHistory::Entry> entries = AuditHistory::read(db, {}, {});
        const AuditHistory::Entry &update = entries.at(4);
        QCOMPARE(update.oldValues->at(5), qMakePair(CatalogueColumns::MaxConc, QVariant(5.0)));
        QCOMPARE(update.newValues->at(5).second.toDouble(), 4.5);
        QCOMPARE(update.newValues->at(2).second.toString(), QStringLiteral("Толуол"));
        QVERIFY2(QDateTime::fromString(update.changedAt, Qt::ISODateWithMs).isValid(),
                 qPrintable(update.changedAt));
        QVERIFY2(update.changedAt.endsWith(QLatin1Char('Z')), qPrintable(update.changedAt));
        QCOMPARE(AuditHistory::read(db, AuditHistory::sinceBound(QStringLiteral("2999-01-01")), {})
                     .size(),
                 0);
        QCOMPARE(AuditHistory::read(db, {}, QStringLiteral("бензины")).size(), 6);
    }
    CatalogueConnection::close(name);
}

// Two people edit one server catalogue: the trail names each of them. Neither
// may change, delete, add to or switch off the trail, and a table of their own
// named like it does not take its rows.
void TestAuditTrail::twoEditorsNamedAndTrailGuarded()
{
    ScriptedDialogs dialogs;
    QString database;
    catalogue(true, &database);
    const QString anna = m_server->url(database, QStringLiteral("anna"));
    const QString boris = m_server->url(database, QStringLiteral("boris"));
    fill(anna);
    {
        TDBModule module(boris);
        ComponentTable(module).setValue(CatalogueColumns::MinConc, 0.25);
        QVERIFY(ComponentTable(module).post());
    }
    QCOMPARE(logins(anna),
             (QStringList{QStringLiteral("anna"), QStringLiteral("anna"), QStringLiteral("anna"),
                          QStringLiteral("anna"), QStringLiteral("boris")}));

    const QString name = CatalogueConnection::uniqueName();
    {
        const QSqlDatabase db = CatalogueConnection::open(anna, name);
        for (const char *refused :
             {"UPDATE AuditTrail SET Login = 'boris'", "DELETE FROM AuditTrail",
              "INSERT INTO AuditTrail (ChangedAt, Login, Action, TableName, RowKey)"
              " VALUES ('2026-01-01', 'boris', 'DELETE', 'Themes', 1)",
              "TRUNCATE AuditTrail", "ALTER TABLE Components DISABLE TRIGGER ComponentsUpdateAudit",
              "DROP TRIGGER ComponentsUpdateAudit ON Components",
              "CREATE OR REPLACE FUNCTION WriteAudit() RETURNS trigger LANGUAGE plpgsql AS"
              " $$ BEGIN RETURN NULL; END $$"}) {
            QSqlQuery query(db);
            QVERIFY2(!query.exec(QString::fromUtf8(refused)), refused);
            QVERIFY2(query.lastError().nativeErrorCode() == QLatin1String("42501"),
                     qPrintable(QString::fromUtf8(refused) + QStringLiteral(": ")
                                + query.lastError().text()));
        }
        QSqlQuery query(db);
        QVERIFY(
            query.exec(QStringLiteral("CREATE TEMP TABLE AuditTrail (ChangedAt TEXT, Login TEXT,"
                                      " Action TEXT, TableName TEXT, RowKey BIGINT,"
                                      " TypeName TEXT, OldValues TEXT, NewValues TEXT)")));
        QVERIFY2(query.exec(QStringLiteral("UPDATE Components SET MaxConc = 9")),
                 qPrintable(query.lastError().text()));
    }
    CatalogueConnection::close(name);
    QCOMPARE(m_server->value(database, QStringLiteral("SELECT count(*) FROM AuditTrail")).toInt(),
             7);
    QCOMPARE(m_server
                 ->value(database, QStringLiteral("SELECT count(*) FROM AuditTrail"
                                                  " WHERE Login = 'anna' AND Action = 'UPDATE'"))
                 .toInt(),
             2);
}

// Two editors have read the same component; the first stores a new limit. The
// second's change of the row, and its delete, are refused with the table read
// again: the first's limit stays. Read again, the second's change goes in.
void TestAuditTrail::lostUpdateRefused()
{
    QFETCH(bool, server);
    ScriptedDialogs dialogs;
    const QString location = catalogue(server);
    fill(location);
    TDBModule first(location);
    TDBModule second(location);
    QStringList refusals;
    connect(&second, &TDBModule::editRefused, this,
            [&](const VelmarError &error) { refusals << error.message(); });
    TResultSet &mine = ComponentTable(first);
    TResultSet &theirs = ComponentTable(second);
    QCOMPARE(theirs.asString(CatalogueColumns::Name), QStringLiteral("Бензол"));

    mine.setValue(CatalogueColumns::MaxConc, 2.5);
    QVERIFY(mine.post());
    theirs.setValue(CatalogueColumns::MaxConc, 0.75);
    QVERIFY(!theirs.post());
    QCOMPARE(refusals, QStringList{changedText});
    QCOMPARE(theirs.state(), TResultSet::State::Browse);
    QCOMPARE(theirs.asDouble(CatalogueColumns::MaxConc), 2.5);

    // The delete of a row changed since it was read is refused as well.
    mine.setValue(CatalogueColumns::MinConc, 0.5);
    QVERIFY(mine.post());
    try {
        second.DeleteComponent();
        QFAIL("a delete of a row changed by another program was accepted");
    } catch (const CatalogueError &error) {
        QCOMPARE(error.message(), changedText);
    }
    QCOMPARE(theirs.recordCount(), 2);
    QCOMPARE(theirs.asDouble(CatalogueColumns::MinConc), 0.5);
    QCOMPARE(theirs.asDouble(CatalogueColumns::MaxConc), 2.5);

    // On the row as it is now, the second's change is stored.
    theirs.setValue(CatalogueColumns::MaxConc, 0.75);
    QVERIFY(theirs.post());
    mine.refresh();
    QCOMPARE(mine.asDouble(CatalogueColumns::MaxConc), 0.75);
    QCOMPARE(mine.asDouble(CatalogueColumns::MinConc), 0.5);
    QCOMPARE(trail(location).count(QStringLiteral("UPDATE Components (Бензины) MaxConc")), 2);
}

// The rows one command writes share one change set, numbered by the first of
// them, and the next command begins a set of its own: whole-type commands
// through the store, an undo's put-back, and single statements of a
// connection, also after a rolled-back transaction while another connection
// wrote meanwhile (a set left open would take that connection's next row).
void TestAuditTrail::oneCommandOneChangeSet()
{
    QFETCH(bool, server);
    const QString location = catalogue(server);
    fill(location);
    const auto rowsAfter = [&](qint64 id) {
        const QString name = CatalogueConnection::uniqueName();
        QList<AuditHistory::Entry> rows;
        {
            const QSqlDatabase db = CatalogueConnection::open(location, name);
            for (const AuditHistory::Entry &entry : AuditHistory::read(db, {}, {}))
                if (entry.id > id)
                    rows << entry;
        }
        CatalogueConnection::close(name);
        return rows;
    };
    qint64 last = 0;
    QList<qint64> sets;
    // Checks that the rows written since the last call are one set.
    const auto oneSet = [&](const char *command, int leastRows) {
        const QList<AuditHistory::Entry> rows = rowsAfter(last);
        if (rows.size() < leastRows)
            return QStringLiteral("%1: %2 rows").arg(QLatin1String(command)).arg(rows.size());
        qint64 first = rows.first().id;
        for (const AuditHistory::Entry &row : rows) {
            first = qMin(first, row.id);
            last = qMax(last, row.id);
        }
        for (const AuditHistory::Entry &row : rows)
            if (row.changeSet != first)
                return QStringLiteral("%1: row %2 in set %3, not %4")
                    .arg(QLatin1String(command))
                    .arg(row.id)
                    .arg(row.changeSet)
                    .arg(first);
        sets << first;
        return QString();
    };
    // The filler's four statements, each a transaction of its own.
    const QList<AuditHistory::Entry> filled = rowsAfter(0);
    QCOMPARE(filled.size(), 4);
    for (const AuditHistory::Entry &row : filled) {
        QCOMPARE(row.changeSet, row.id);
        last = qMax(last, row.id);
    }

    CatalogueStore store(location, 5000);
    const int copy = store.duplicateType(1, QStringLiteral("Копия"));
    QString problem = oneSet("duplicate", 4);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const int grade = store.grades(1).first().key;
    store.addComponentsFromMethod(grade, {QStringLiteral("Ксилол"), QStringLiteral("Кумол")}, {});
    problem = oneSet("add from method", 2);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    store.importTypes(store.exportTypes({1}), std::nullopt, ExchangeCatalogue::NameTaken::Replace);
    problem = oneSet("import replacing", 8);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const CatalogueRows copied = store.rowsOfTypes({copy});
    store.deleteType(*store.type(copy));
    problem = oneSet("delete", 4);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    store.replaceRows({}, copied); // the deletion undone
    problem = oneSet("undo", 4);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // A transaction rolled back after writing, another connection's row, then
    // a row of the first connection: a set of its own.
    const QString name = CatalogueConnection::uniqueName();
    {
        QSqlDatabase db = CatalogueConnection::open(location, name);
        QVERIFY(db.transaction());
        QSqlQuery(db).exec(QStringLiteral("INSERT INTO Themes (Name) VALUES ('Отменённый')"));
        QVERIFY(db.rollback());
        const QString otherName = CatalogueConnection::uniqueName();
        {
            const QSqlDatabase other = CatalogueConnection::open(location, otherName);
            QSqlQuery insert(other);
            QVERIFY2(insert.exec(QStringLiteral("INSERT INTO Themes (Name) VALUES ('Чужой')")),
                     qPrintable(insert.lastError().text()));
        }
        CatalogueConnection::close(otherName);
        QSqlQuery query(db);
        QVERIFY2(query.exec(QStringLiteral("INSERT INTO Themes (Name) VALUES ('Новый')")),
                 qPrintable(query.lastError().text()));
    }
    CatalogueConnection::close(name);
    const QList<AuditHistory::Entry> rows = rowsAfter(last);
    QCOMPARE(rows.size(), 2);
    for (const AuditHistory::Entry &row : rows)
        QCOMPARE(row.changeSet, row.id);
    QCOMPARE(QSet<qint64>(sets.begin(), sets.end()).size(), sets.size());
}

QTEST_GUILESS_MAIN(TestAuditTrail)
#include "test_audittrail.moc"
