// The catalogue's schema version, its upgrade, the check of every column the
// program uses, and the revision that every committed change raises.
#include "audithistory.h"
#include "audittrail.h"
#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "cataloguenotices.h"
#include "cataloguerevision.h"
#include "catalogueschema.h"
#include "cataloguestore.h"
#include "catalogueversion.h"
#include "moduletables.h"
#include "rawconnection.h"
#include "scripteddialogs.h"
#include "storeconnection.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>

// Every slot builds its own TempCatalogue, so no case sees another's files. The static helpers
// rewrite a current catalogue through RawConnection until it looks as an older program left it,
// and then read back its revision or the error raised on opening it.
class TestCatalogueVersion : public QObject
{
    Q_OBJECT

private slots:
    void newCatalogueIsCurrent();
    void revisionCountsEveryCommittedChange_data();
    void revisionCountsEveryCommittedChange();
    void newerVersionRefused();
    void olderVersionUpgraded_data();
    void olderVersionUpgraded();
    void version2GetsAuditTrail();
    void version3KeepsItsTrail();
    void oldCatalogueReadAsItIsWhenNotWritable();
    void missingColumnRefused_data();
    void missingColumnRefused();

private:
    static void fill(const QString &path);
    // makeVersion1 takes the version the file states, so the same old layout can say 1 or say
    // nothing (0).
    static void makeVersion1(const QString &path, int statedVersion);
    static void makeVersion2(const QString &path);
    static void makeVersion3(const QString &path);
    static QString openError(const QString &path);
    static qint64 revision(const QString &path);
};

// One type, one grade with two components and a ratio between them.
void TestCatalogueVersion::fill(const QString &path)
{
    // Explicit keys let the later rows point at Theme 1, Mix 1 and Components 1 and 2. The five
    // inserted rows are the five changes that revisionCountsEveryCommittedChange expects the
    // revision to hold.
    RawConnection raw(path);
    raw.exec(QStringLiteral("INSERT INTO Themes (Theme, Name) VALUES (1, 'Бензины')"));
    raw.exec(QStringLiteral("INSERT INTO Mixs (Mix, Name, Theme) VALUES (1, 'АИ-92', 1)"));
    raw.exec(QStringLiteral("INSERT INTO Components (Component, Mix, Name, MaxConc)"
                            " VALUES (1, 1, 'Бензол', 1), (2, 1, 'Толуол', 5)"));
    // The ratio pairs components 1 and 2, both of grade 1, so a cascade from the type reaches this
    // row too.
    raw.exec(QStringLiteral("INSERT INTO Divides (Divide, Mix, CompIndex1, CompIndex2)"
                            " VALUES (1, 1, 1, 2)"));
}

// The catalogue as the second version of the program wrote it: no audit trail.
void TestCatalogueVersion::makeVersion2(const QString &path)
{
    RawConnection raw(path);
    // The triggers go first and the AuditTrail table after them. The revision table and its
    // triggers stay, because a version 2 catalogue already counts revisions.
    for (const QString &trigger : AuditTrail::triggerNames())
        raw.exec(QStringLiteral("DROP TRIGGER %1").arg(trigger));
    raw.exec(QStringLiteral("DROP TABLE AuditTrail"));
    // user_version is the SQLite header integer that the program compares with
    // CatalogueSchema::CurrentVersion.
    raw.exec(QStringLiteral("PRAGMA user_version = 2"));
}

// The catalogue as the third version of the program wrote it: a trail without
// change sets.
void TestCatalogueVersion::makeVersion3(const QString &path)
{
    RawConnection raw(path);
    // SQLite refuses DROP COLUMN on an indexed column, so the ChangeSet index has to go before the
    // column does.
    raw.exec(QStringLiteral("DROP INDEX AuditTrailChangeSet"));
    raw.exec(QStringLiteral("ALTER TABLE AuditTrail DROP COLUMN ChangeSet"));
    raw.exec(QStringLiteral("PRAGMA user_version = 3"));
}

// The catalogue as the first version of the program wrote it: no revision.
void TestCatalogueVersion::makeVersion1(const QString &path, int statedVersion)
{
    // Version 1 is version 2 without the revision, so the audit trail is removed first and the
    // revision parts after it.
    makeVersion2(path);
    RawConnection raw(path);
    // Four tables times three events gives twelve triggers, named by table and event, such as
    // ThemesInsertRevision.
    for (const char *table : {"Themes", "Mixs", "Components", "Divides"})
        for (const char *event : {"Insert", "Update", "Delete"})
            raw.exec(QStringLiteral("DROP TRIGGER %1%2Revision")
                         .arg(QLatin1String(table), QLatin1String(event)));
    raw.exec(QStringLiteral("DROP TABLE CatalogueRevision"));
    // 0 is the SQLite default for user_version, which is what a file that never stated a version
    // reports.
    raw.exec(QStringLiteral("PRAGMA user_version = %1").arg(statedVersion));
}

// Opening happens inside a TDBModule constructor. The module is destroyed as soon as the try block
// ends. An open that succeeds returns an empty string, so callers check the message's content and
// not only that it is empty.
QString TestCatalogueVersion::openError(const QString &path)
{
    ScriptedDialogs dialogs;
    try {
        TDBModule module(path);
    } catch (const CatalogueError &error) {
        return error.message();
    }
    return QString();
}

// qFatal aborts the whole run, so this helper is only for catalogues that have a CatalogueRevision
// table (version 2 or later).
qint64 TestCatalogueVersion::revision(const QString &path)
{
    RawConnection raw(path);
    const std::optional<qint64> value = CatalogueRevision::read(raw.db());
    if (!value)
        qFatal("no revision in %s", qPrintable(path));
    return *value;
}

void TestCatalogueVersion::newCatalogueIsCurrent()
{
    TempCatalogue catalogue;
    {
        RawConnection raw(catalogue.path());
        QCOMPARE(raw.value(QStringLiteral("PRAGMA user_version")).toInt(),
                 CatalogueSchema::CurrentVersion);
        // A freshly made catalogue starts at revision 0, before any row exists.
        QCOMPARE(CatalogueRevision::read(raw.db()), std::optional<qint64>(0));
    }
    // The program's own edits count as well.
    ScriptedDialogs dialogs;
    TDBModule module(catalogue.path());
    // Two committed inserts, one type and one grade, give revision 2.
    const int theme = module.InsertTheme(QStringLiteral("Т"), {});
    module.InsertMix(QStringLiteral("С"), {}, theme);
    QCOMPARE(CatalogueRevision::read(moduleConnection(module)), std::optional<qint64>(2));
    // The caption is the file name plus the revision. With no revision known (nullopt), it uses
    // the other wording.
    QCOMPARE(CatalogueRevision::caption(catalogue.path(), 2),
             QStringLiteral("velmarbase2.db, ревизия 2"));
    QCOMPARE(CatalogueRevision::caption(catalogue.path(), std::nullopt),
             QStringLiteral("velmarbase2.db, ревизия неизвестна"));
}

void TestCatalogueVersion::revisionCountsEveryCommittedChange_data()
{
    // A row's sql may hold several statements joined by "; ", which the test splits and runs one
    // by one.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("raises");
    QTest::newRow("insert type") << "INSERT INTO Themes (Name) VALUES ('Новый')" << true;
    QTest::newRow("rename type") << "UPDATE Themes SET Name='Дизели'" << true;
    QTest::newRow("insert grade") << "INSERT INTO Mixs (Name, Theme) VALUES ('АИ-95', 1)" << true;
    QTest::newRow("edit component")
        << "UPDATE Components SET MinConc=0.5 WHERE Component=1" << true;
    QTest::newRow("edit ratio") << "UPDATE Divides SET MaxConc=3" << true;
    QTest::newRow("delete ratio") << "DELETE FROM Divides" << true;
    // A cascade deletes the grade, its components and ratio: all changes count.
    QTest::newRow("delete type") << "DELETE FROM Themes" << true;
    // A statement that changes no row leaves the revision as it was.
    QTest::newRow("no row matches")
        << "UPDATE Components SET MinConc=1 WHERE Component=99" << false;
    // Split into BEGIN, UPDATE and ROLLBACK. The update never commits, so it must not count.
    QTest::newRow("rolled back") << "BEGIN; UPDATE Components SET MinConc=2; ROLLBACK" << false;
}

// The edits come through a plain connection: another program's changes count.
void TestCatalogueVersion::revisionCountsEveryCommittedChange()
{
    QFETCH(QString, sql);
    QFETCH(bool, raises);
    TempCatalogue catalogue;
    fill(catalogue.path());
    const qint64 before = revision(catalogue.path());
    QCOMPARE(before, 5); // the five rows of fill()
    {
        RawConnection raw(catalogue.path());
        // SQLite keeps foreign keys off on each new connection. Without this line, "delete type"
        // would not cascade to the grade, components and ratio.
        raw.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        for (const QString &statement : sql.split(QStringLiteral("; ")))
            raw.exec(statement);
    }
    // Only "greater" is checked, because a multi-row update or a cascade can raise the revision by
    // more than one.
    if (raises)
        QVERIFY(revision(catalogue.path()) > before);
    else
        QCOMPARE(revision(catalogue.path()), before);
}

void TestCatalogueVersion::newerVersionRefused()
{
    TempCatalogue catalogue;
    fill(catalogue.path());
    // The temporary connection closes at the end of this statement, before the file's bytes are
    // taken.
    RawConnection(catalogue.path()).exec(QStringLiteral("PRAGMA user_version = 99"));
    QFile file(catalogue.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The bytes are kept to show that the refused open wrote nothing at all into the file.
    const QByteArray bytes = file.readAll();
    file.close();

    const QString message = openError(catalogue.path());
    // The refusal names both the file's version and the highest version the program can read.
    QVERIFY2(message.contains(QStringLiteral("версии 99")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("до версии %1").arg(CatalogueSchema::CurrentVersion)),
             qPrintable(message));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    // A refused open must not leave an upgrade copy beside the file.
    QVERIFY(!QFile::exists(CatalogueVersion::upgradeCopyPath(catalogue.path(), 99)));
}

void TestCatalogueVersion::olderVersionUpgraded_data()
{
    QTest::addColumn<int>("stated");
    QTest::newRow("version 1") << 1;
    QTest::newRow("no version stated") << 0;
}

void TestCatalogueVersion::olderVersionUpgraded()
{
    QFETCH(int, stated);
    TempCatalogue catalogue;
    fill(catalogue.path());
    makeVersion1(catalogue.path(), stated);
    // Both stated 1 and stated 0 are treated as version 1, so the copy is named .v1.bak in either
    // case.
    const QString copy = catalogue.path() + QStringLiteral(".v1.bak");

    ScriptedDialogs dialogs;
    {
        TDBModule module(catalogue.path());
        QCOMPARE(CatalogueVersion::read(moduleConnection(module)), CatalogueSchema::CurrentVersion);
        // The upgrade creates the revision table at 0, and the one insert that follows makes it 1.
        QCOMPARE(CatalogueRevision::read(moduleConnection(module)), std::optional<qint64>(0));
        QCOMPARE(ComponentTable(module).recordCount(), 2);
        module.InsertMix(QStringLiteral("АИ-95"), {}, 1);
        QCOMPARE(CatalogueRevision::read(moduleConnection(module)), std::optional<qint64>(1));
    }

    // The copy beside it is the catalogue as it was: the old version, the data.
    QVERIFY(QFile::exists(copy));
    {
        RawConnection old(copy);
        // The copy keeps the stated version, which proves it was taken before the upgrade touched
        // the file.
        QCOMPARE(old.value(QStringLiteral("PRAGMA user_version")).toInt(), stated);
        QCOMPARE(old.value(QStringLiteral("SELECT count(*) FROM Components")).toInt(), 2);
        QCOMPARE(old.value(QStringLiteral("SELECT count(*) FROM Mixs")).toInt(), 1);
        QCOMPARE(old.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE "
                                          "name='CatalogueRevision'"))
                     .toInt(),
                 0);
        // quick_check returning "ok" shows the copy is a whole, readable SQLite file.
        QCOMPARE(old.value(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
    }
    // Opened again, it is current: no second copy.
    TDBModule again(catalogue.path());
    QVERIFY(!QFile::exists(catalogue.path() + QStringLiteral(".v1-2.bak")));
}

// Version 2 to 3 adds the audit trail, which records changes from then on
// under the login of whoever makes them; the revision goes on counting.
void TestCatalogueVersion::version2GetsAuditTrail()
{
    TempCatalogue catalogue;
    fill(catalogue.path());
    makeVersion2(catalogue.path());
    const qint64 before = revision(catalogue.path());
    {
        ScriptedDialogs dialogs;
        TDBModule module(catalogue.path());
        QCOMPARE(CatalogueVersion::read(moduleConnection(module)), CatalogueSchema::CurrentVersion);
        module.InsertMix(QStringLiteral("АИ-95"), {}, 1);
    }
    // The upgrade itself leaves the revision as it was; only the new grade adds one.
    QCOMPARE(revision(catalogue.path()), before + 1);
    QVERIFY(QFile::exists(catalogue.path() + QStringLiteral(".v2.bak")));
    RawConnection raw(catalogue.path());
    // The upgrade itself first, then the change.
    QCOMPARE(raw.value(QStringLiteral("SELECT count(*) FROM AuditTrail")).toInt(), 2);
    // The upgrade row keys SchemaVersion by the new version and stores the old and new versions as
    // JSON.
    QCOMPARE(raw.value(QStringLiteral("SELECT Login || ' ' || Action || ' ' || TableName || ' '"
                                      " || RowKey || ' ' || OldValues || ' ' || NewValues"
                                      " FROM AuditTrail ORDER BY Id LIMIT 1"))
                 .toString(),
             AuditTrail::osLogin()
                 + QStringLiteral(" UPGRADE SchemaVersion %1 {\"Version\": 2} {\"Version\": %1}")
                       .arg(CatalogueSchema::CurrentVersion));
    // TypeName carries the name of the grade's type, the one fill() inserted.
    QCOMPARE(raw.value(QStringLiteral("SELECT Login || ' ' || Action || ' ' || TableName || ' '"
                                      " || TypeName FROM AuditTrail ORDER BY Id DESC LIMIT 1"))
                 .toString(),
             AuditTrail::osLogin() + QStringLiteral(" INSERT Mixs Бензины"));
}

// Version 3 to 4 adds the trail's change sets: the rows written before read
// back as they were, each an entry of its own; the upgrade is one row; what
// one command writes afterwards is one set.
void TestCatalogueVersion::version3KeepsItsTrail()
{
    TempCatalogue catalogue;
    fill(catalogue.path());
    makeVersion3(catalogue.path());
    QList<AuditHistory::Entry> before;
    {
        RawConnection raw(catalogue.path());
        before = AuditHistory::read(raw.db(), {}, {});
    }
    // The five rows fill() wrote into the current catalogue's trail survive makeVersion3.
    QCOMPARE(before.size(), 5);
    {
        ScriptedDialogs dialogs;
        TDBModule module(catalogue.path());
        QCOMPARE(CatalogueVersion::read(moduleConnection(module)), CatalogueSchema::CurrentVersion);
    }
    {
        CatalogueStore store(catalogue.path(), 5000);
        // Deleting the type removes five rows: the type, its grade, two components and the ratio.
        store.deleteType(*store.type(1)); // the type with its grade, components and ratio
    }
    QVERIFY(QFile::exists(catalogue.path() + QStringLiteral(".v3.bak")));
    RawConnection raw(catalogue.path());
    const QList<AuditHistory::Entry> after = AuditHistory::read(raw.db(), {}, {});
    // The count is 5 old rows, plus 1 upgrade row, plus 5 deletions: 11.
    QCOMPARE(after.size(), before.size() + 1 + 5);
    for (qsizetype i = 0; i < before.size(); ++i) {
        QCOMPARE(after.at(i).id, before.at(i).id);
        QCOMPARE(after.at(i).action, before.at(i).action);
        QCOMPARE(after.at(i).newValues, before.at(i).newValues);
        // Rows from before change sets have ChangeSet 0, and entry() then falls back to the row's
        // own id.
        QCOMPARE(after.at(i).changeSet, 0);
        QCOMPARE(after.at(i).entry(), after.at(i).id);
    }
    const AuditHistory::Entry &upgrade = after.at(before.size());
    QCOMPARE(upgrade.action, QStringLiteral("UPGRADE"));
    QCOMPARE(upgrade.entry(), upgrade.id);
    // Every deletion from the one command carries the id of the first deletion as its change set.
    const qint64 deletion = after.at(before.size() + 1).id;
    for (qsizetype i = before.size() + 1; i < after.size(); ++i) {
        QCOMPARE(after.at(i).action, QStringLiteral("DELETE"));
        QCOMPARE(after.at(i).changeSet, deletion);
    }
}

void TestCatalogueVersion::oldCatalogueReadAsItIsWhenNotWritable()
{
    TempCatalogue catalogue;
    fill(catalogue.path());
    makeVersion1(catalogue.path(), 1);
    RawConnection raw(catalogue.path());
    QStringList notices;
    // The guard clears the listener even when a failed QCOMPARE returns early, so later cases do
    // not write into this dead list.
    CatalogueNotices::setListener([&notices](const QString &text) { notices << text; });
    const auto stopListening = qScopeGuard([] { CatalogueNotices::setListener({}); });
    // Passing false prepares without upgrading: the version stays 1, no revision table is made and
    // no copy is written.
    QCOMPARE(CatalogueVersion::prepare(raw.db(), false), 1);
    QCOMPARE(CatalogueVersion::read(raw.db()), 1);
    QCOMPARE(CatalogueRevision::read(raw.db()), std::nullopt);
    QVERIFY(!QFile::exists(catalogue.path() + QStringLiteral(".v1.bak")));
    // The user is told why the catalogue is read-only: its version, and who
    // may upgrade it; every edit is refused with the same sentence.
    QCOMPARE(notices.size(), 1);
    QVERIFY2(notices.first().contains(QStringLiteral("записан в версии 1 и открыт только для "
                                                     "чтения")),
             qPrintable(notices.first()));
    QVERIFY2(notices.first().contains(QStringLiteral("правом записи")),
             qPrintable(notices.first()));
    // The held-back text, the notice and the read-only text must be the very same sentence.
    QCOMPARE(CatalogueVersion::heldBackText(raw.db()), notices.first());
    QVERIFY(CatalogueConnection::isReadOnly(raw.db()));
    QCOMPARE(CatalogueConnection::readOnlyText(raw.db()), notices.first());
}

void TestCatalogueVersion::missingColumnRefused_data()
{
    // damage is the list of statements that break the catalogue; said is the sentence the open
    // error must end with.
    QTest::addColumn<QStringList>("damage");
    QTest::addColumn<QString>("said");
    // The audit triggers name every column: they go first, as they would for
    // another program that drops a column.
    const auto withoutAudit = [](const QString &table, const QString &sql) {
        QStringList statements;
        for (const char *event : {"Insert", "Update", "Delete"})
            statements << QStringLiteral("DROP TRIGGER %1%2Audit").arg(table, QLatin1String(event));
        return statements << sql;
    };
    QTest::newRow("Components.MinConc")
        << withoutAudit(QStringLiteral("Components"),
                        QStringLiteral("ALTER TABLE Components DROP COLUMN MinConc"))
        << QStringLiteral("В таблице Components нет столбца MinConc.");
    QTest::newRow("Themes.GostTheme") << withoutAudit(
        QStringLiteral("Themes"), QStringLiteral("ALTER TABLE Themes DROP COLUMN GostTheme"))
                                      << QStringLiteral("В таблице Themes нет столбца GostTheme.");
    // The view is rebuilt with every column except Name2, so only that one column is missing.
    QTest::newRow("DivideFull.Name2")
        << QStringList{QStringLiteral("DROP VIEW DivideFull"),
                       QStringLiteral("CREATE VIEW DivideFull AS SELECT Divide, Mix, CompIndex1,"
                                      " CompIndex2, '' AS Name1, 0 AS IsGroup1, 0 AS IsGroup2,"
                                      " MinConc, MaxConc, Enabled FROM Divides")}
        << QStringLiteral("В таблице DivideFull нет столбца Name2.");
    QTest::newRow("revision trigger")
        << QStringList{QStringLiteral("DROP TRIGGER ComponentsUpdateRevision")}
        << QStringLiteral("В каталоге нет триггера ComponentsUpdateRevision ревизии таблицы "
                          "Components.");
    QTest::newRow("audit trigger") << QStringList{QStringLiteral("DROP TRIGGER MixsDeleteAudit")}
                                   << QStringLiteral("В каталоге нет триггера MixsDeleteAudit "
                                                     "журнала изменений.");
    QTest::newRow("audit column") << QStringList{QStringLiteral(
        "ALTER TABLE AuditTrail DROP COLUMN Login")}
                                  << QStringLiteral("В таблице AuditTrail нет столбца Login.");
}

void TestCatalogueVersion::missingColumnRefused()
{
    QFETCH(QStringList, damage);
    QFETCH(QString, said);
    TempCatalogue catalogue;
    fill(catalogue.path());
    {
        RawConnection raw(catalogue.path());
        for (const QString &sql : damage)
            raw.exec(sql);
    }
    const QString message = openError(catalogue.path());
    // The error must end with the named fault and also name the catalogue's path.
    QVERIFY2(message.endsWith(said), qPrintable(message));
    QVERIFY2(message.contains(catalogue.path()), qPrintable(message));
}

QTEST_GUILESS_MAIN(TestCatalogueVersion)
#include "test_catalogueversion.moc"
