// The tool's commands for the lab's IT: the content fingerprint on both sides
// of a copy, the health check for monitoring, and the schema upgrade of an
// older catalogue, in a file and on a PostgreSQL server of the test's own
// with the shipped roles.
#include "cataloguedamage.h"
#include "catalogueschema.h"
#include "locatedcatalogue.h"
#include "rawconnection.h"
#include "testserver.h"
#include "toolrun.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Run = ToolRun;

// Runs the tool at the build-time path VELMARIDENT_EXE with exactly the given arguments, handing
// runTool 120000 as the time limit; every command of this file goes through here.
Run run(const QStringList &args)
{
    return runTool(QStringLiteral(VELMARIDENT_EXE), args, 120000);
}

Run runOn(const QString &db, const QStringList &args)
{
    // Puts "--db" and the catalogue's address before the command. For example, runOn(path,
    // {"check"}) runs the tool with "--db path check", so the command works on that catalogue and
    // on no other.
    return run(QStringList{QStringLiteral("--db"), db} + args);
}

// One type with a grade of two components and a ratio, the keys given by the
// catalogue (a server's sequences stay ahead of them).
void fill(RawConnection &raw)
{
    // Each later insert takes its parent's key with a SELECT from the rows already inserted, so no
    // key is written literally and the order cannot change: the type first, then the grade, then
    // both components, then the ratio that joins them.
    raw.exec(QStringLiteral("INSERT INTO Themes (Name, GostTheme) VALUES ('Бензины', 1)"));
    raw.exec(QStringLiteral("INSERT INTO Mixs (Name, Theme) SELECT 'АИ-92', Theme FROM Themes"));
    raw.exec(QStringLiteral("INSERT INTO Components (Mix, Name, MinConc, MaxConc)"
                            " SELECT Mix, 'Бензол', 0, 5 FROM Mixs"));
    raw.exec(QStringLiteral("INSERT INTO Components (Mix, Name, MinConc, MaxConc)"
                            " SELECT Mix, 'Толуол', 1.25, 7.5 FROM Mixs"));
    // Self-join of Components: with the one grade holding one 'Бензол' and one 'Толуол', the join
    // yields exactly one ratio row, from 0.1 to 2, with 'Бензол' as its first end.
    raw.exec(QStringLiteral("INSERT INTO Divides (Mix, CompIndex1, CompIndex2, MinConc, MaxConc)"
                            " SELECT a.Mix, a.Component, b.Component, 0.1, 2 FROM Components a"
                            " JOIN Components b ON b.Name = 'Толуол' WHERE a.Name = 'Бензол'"));
}

QString fingerprintLine(const QString &out)
{
    // Static, so the pattern is compiled once for every call. MultilineOption makes ^ and $ match
    // at each line, so the fingerprint line is found anywhere in a longer report. A report without
    // such a line gives an empty string, which then fails any comparison with a 64-character
    // value.
    static const QRegularExpression line(QStringLiteral("^fingerprint: ([0-9a-f]{64})$"),
                                         QRegularExpression::MultilineOption);
    return line.match(out).captured(1);
}

// A version-3 catalogue taken back to version 2: no audit trail.
void makeVersion2(RawConnection &raw, bool server)
{
    // Twelve DROP TRIGGER statements: three events for each of four tables. On a server a
    // trigger's name belongs to its table, so " ON table" is appended; the file's SQLite form
    // takes the name alone. For example, Mixs, Update, server gives "DROP TRIGGER MixsUpdateAudit
    // ON Mixs".
    const QStringList events{QStringLiteral("Insert"), QStringLiteral("Update"),
                             QStringLiteral("Delete")};
    for (const char *table : {"Themes", "Mixs", "Components", "Divides"})
        for (const QString &event : events)
            raw.exec(
                QStringLiteral("DROP TRIGGER %1%2Audit%3")
                    .arg(QLatin1String(table), event,
                         server ? QStringLiteral(" ON %1").arg(QLatin1String(table)) : QString()));
    // The trail table goes only after every trigger on the catalogue's tables has been dropped.
    raw.exec(QStringLiteral("DROP TABLE AuditTrail"));
    if (server) {
        // PostgreSQL refuses to drop a function that triggers still depend on, so WriteAudit can
        // only be dropped after the loop above.
        raw.exec(QStringLiteral("DROP FUNCTION WriteAudit()"));
        raw.exec(QStringLiteral("UPDATE SchemaVersion SET Version = 2"));
    } else {
        raw.exec(QStringLiteral("PRAGMA user_version = 2"));
    }
}

// A current catalogue taken back to version 3: an audit trail without change
// sets (its rows kept). The trail's function is left as it is: at version 3 no
// login may write the catalogue until it is upgraded, which replaces it.
void makeVersion3(RawConnection &raw, bool server)
{
    // The index is dropped first because SQLite will not drop a column that an index still covers.
    raw.exec(QStringLiteral("DROP INDEX AuditTrailChangeSet"));
    raw.exec(QStringLiteral("ALTER TABLE AuditTrail DROP COLUMN ChangeSet"));
    // Only the stamp and the column change; the rows already in AuditTrail stay, and the upgrade
    // test later expects to find them.
    raw.exec(server ? QStringLiteral("UPDATE SchemaVersion SET Version = 3")
                    : QStringLiteral("PRAGMA user_version = 3"));
}

} // namespace

// Each private slot is a test function. For a slot with a matching _data slot, QtTest runs it once
// for each row that the _data slot adds.
class TestCliAdmin : public QObject
{
    Q_OBJECT

private slots:
    void fingerprintEqualAfterCopy();
    void checkHealth_data();
    void checkHealth();
    void serverUpgradeByTheOwner_data();
    void serverUpgradeByTheOwner();
    void fileUpgradeAnnouncedAndRecorded();
    void exampleCatalogueHasEmptyTrail();

private:
    // LocatedCatalogue::unavailable gives an empty string when a server can be used. Otherwise the
    // string it gives becomes the skip message, so a test that needs a server is skipped rather
    // than failed on a machine without one.
    static void skipWithoutServer()
    {
        if (const QString why = LocatedCatalogue::unavailable(LocatedCatalogue::server());
            !why.isEmpty())
            QSKIP(qPrintable(why));
    }
    // The roles of the shipped script, and one login of each kind.
    static void roles(TestServer &server, const QString &database)
    {
        // A null result means the roles script ran; anything else is the error text, which is
        // shown when the check fails.
        const QString script = server.runScript(database, QStringLiteral(VELMAR_ROLES_SCRIPT));
        QVERIFY2(script.isNull(), qPrintable(script));
        // Three logins, one in each shipped group. Roles belong to the whole PostgreSQL cluster,
        // not to one database, so they outlive the test's database. Each login is therefore
        // created only if pg_roles lacks it, and calling this for a second database does not fail
        // on an existing role.
        for (const auto &[login, group] :
             {std::pair{"anna", "velmar_editor"}, std::pair{"rita", "velmar_reader"},
              std::pair{"ivan", "velmar_owner"}})
            server.exec(database,
                        QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE "
                                       "rolname = '%1') THEN CREATE ROLE %1 LOGIN IN ROLE %2; "
                                       "END IF; END $$")
                            .arg(QLatin1String(login), QLatin1String(group)));
    }
};

// copy-catalogue names both fingerprints, equal; `fingerprint` and `types
// --json` give the same on both sides; one edit on the server parts them.
void TestCliAdmin::fingerprintEqualAfterCopy()
{
    // Needs both kinds of catalogue: a file as the source and a server as the target.
    skipWithoutServer();
    LocatedCatalogue file(LocatedCatalogue::file());
    {
        // The inner scope ends the raw connection before the tool opens the same file.
        RawConnection raw(file.path());
        fill(raw);
    }
    LocatedCatalogue server(LocatedCatalogue::server());

    // copy-catalogue reports one line with the source's fingerprint and the copy's fingerprint.
    // The pattern captures both as 64 lowercase hex digits.
    const Run copy = run({QStringLiteral("copy-catalogue"), file.path(), server.path()});
    QVERIFY2(copy.exitCode == 0, qPrintable(copy.err));
    static const QRegularExpression both(
        QStringLiteral("^fingerprint: ([0-9a-f]{64}); copied: ([0-9a-f]{64})$"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch sides = both.match(copy.out);
    QVERIFY2(sides.hasMatch(), qPrintable(copy.out));
    // Equal captures mean the content read back from the server hashes the same as the file it
    // came from.
    QCOMPARE(sides.captured(2), sides.captured(1));

    const Run ofFile = runOn(file.path(), {QStringLiteral("fingerprint")});
    const Run ofServer = runOn(server.path(), {QStringLiteral("fingerprint")});
    QVERIFY2(ofFile.exitCode == 0, qPrintable(ofFile.err));
    // `fingerprint` prints nothing but the hash and a newline. The server's output must be
    // byte-for-byte the same as the file's, so the value does not depend on where the catalogue
    // lives.
    QCOMPARE(ofFile.out, sides.captured(1) + QLatin1Char('\n'));
    QCOMPARE(ofServer.out, ofFile.out);

    const Run types = runOn(server.path(), {QStringLiteral("types"), QStringLiteral("--json")});
    QVERIFY2(types.exitCode == 0, qPrintable(types.err));
    const QJsonObject type =
        QJsonDocument::fromJson(types.out.section(QLatin1Char('\n'), 0, 0).toUtf8()).object();
    QCOMPARE(type.value(QStringLiteral("catalogue_fingerprint")).toString(), sides.captured(1));

    {
        RawConnection raw(server.path());
        // Written directly, not through the tool. Raising 'Толуол' from 7.5 to 7.75 is one changed
        // value, and it must be enough to change the fingerprint.
        raw.exec(QStringLiteral("UPDATE Components SET MaxConc = 7.75 WHERE Name = 'Толуол'"));
    }
    const Run edited = runOn(server.path(), {QStringLiteral("fingerprint")});
    QVERIFY2(edited.exitCode == 0, qPrintable(edited.err));
    QVERIFY(edited.out != ofFile.out);
}

void TestCliAdmin::checkHealth_data()
{
    // A row names the location kind, a fault to inject before the check, the login to check as,
    // and the expected exit code, rights and problem text.
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("login"); // on a server; empty: the superuser
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("rights");
    // When the problem is empty, only the exit code and the verdict line are checked, not what the
    // report says.
    QTest::addColumn<QString>("problem"); // a part of the problem named

    const QString file = LocatedCatalogue::file();
    const QString server = LocatedCatalogue::server();
    QTest::newRow("healthy file") << file << ""
                                  << "" << 0 << "write"
                                  << "";
    // A damaged page fails the check (exit 2), but its wording is left unchecked.
    QTest::newRow("damaged file") << file << "damaged page"
                                  << "" << 2 << "write"
                                  << "";
    QTest::newRow("file without a trigger") << file << "missing trigger"
                                            << "" << 2 << "write"
                                            << "MixsUpdateRevision";
    // The problem text is the Russian fragment the report uses when a ratio's end belongs to
    // another grade.
    QTest::newRow("ratio end in another grade") << file << "foreign ratio end"
                                                << "" << 2 << "write"
                                                << "другому сорту";
    QTest::newRow("healthy server") << server << ""
                                    << "" << 0 << "write"
                                    << "";
    QTest::newRow("server without a trigger") << server << "missing trigger"
                                              << "" << 2 << "write"
                                              << "MixsUpdateRevision";
    // With a login, the shipped roles are applied and the check runs as that login. An editor
    // reports "write" and a reader reports "read".
    QTest::newRow("editor's rights") << server << ""
                                     << "anna" << 0 << "write"
                                     << "";
    QTest::newRow("reader's rights") << server << ""
                                     << "rita" << 0 << "read"
                                     << "";
    QTest::newRow("reader who may not read the trail") << server << "trail not granted"
                                                       << "rita" << 2 << "read"
                                                       << "audittrail";
    // One revoked grant is enough to make an editor unhealthy. The report then shows only "read"
    // rights and says, in Russian, that the rights are incomplete.
    QTest::newRow("editor who may not delete") << server << "delete not granted"
                                               << "anna" << 2 << "read"
                                               << "неполные права";
}

void TestCliAdmin::checkHealth()
{
    QFETCH(QString, location);
    QFETCH(QString, fault);
    QFETCH(QString, login);
    QFETCH(int, exitCode);
    QFETCH(QString, rights);
    QFETCH(QString, problem);
    // Server rows are skipped when no server can be used; file rows always run.
    if (location == LocatedCatalogue::server())
        skipWithoutServer();

    LocatedCatalogue catalogue(location);
    {
        RawConnection raw(catalogue.path());
        fill(raw);
        // Faults are injected with raw SQL while the catalogue is still closed to the tool.
        // Trigger syntax differs by backend, as in makeVersion2.
        if (fault == QLatin1String("missing trigger"))
            raw.exec(catalogue.isServer()
                         ? QStringLiteral("DROP TRIGGER MixsUpdateRevision ON Mixs")
                         : QStringLiteral("DROP TRIGGER MixsUpdateRevision"));
        if (fault == QLatin1String("foreign ratio end")) {
            // The second grade, АИ-95, gets a ratio whose two ends are both the 'Бензол' of АИ-92.
            // It is the only component with that name, because no components are inserted for
            // АИ-95.
            raw.exec(QStringLiteral("INSERT INTO Mixs (Name, Theme) SELECT 'АИ-95', Theme"
                                    " FROM Themes"));
            raw.exec(QStringLiteral("INSERT INTO Divides (Mix, CompIndex1, CompIndex2)"
                                    " SELECT m.Mix, c.Component, c.Component FROM Mixs m,"
                                    " Components c WHERE m.Name = 'АИ-95' AND c.Name = 'Бензол'"));
        }
    }
    // Applied after the raw connection's scope has ended, to the file on disk. The last leaf page
    // of the Components table is overwritten.
    if (fault == QLatin1String("damaged page"))
        CatalogueDamage::overwriteLastLeaf(catalogue.path(), QStringLiteral("Components"));
    // By default the check runs on the catalogue's own address, which on a server is the
    // superuser. With a login, the roles and any revoked grant are applied first, and the address
    // is then built for that login.
    QString address = catalogue.path();
    if (catalogue.isServer() && !login.isEmpty()) {
        TestServer &server = LocatedCatalogue::testServer();
        roles(server, catalogue.database());
        if (fault == QLatin1String("trail not granted"))
            server.exec(catalogue.database(),
                        QStringLiteral("REVOKE SELECT ON AuditTrail FROM velmar_reader"));
        if (fault == QLatin1String("delete not granted"))
            server.exec(catalogue.database(),
                        QStringLiteral("REVOKE DELETE ON Divides FROM velmar_editor"));
        address = server.url(catalogue.database(), login);
    }

    // The text report's last line is the verdict. The leading "\n" in the expected ending makes
    // "healthy" a whole line, so "not healthy" cannot pass for it.
    const Run text = runOn(address, {QStringLiteral("check")});
    QVERIFY2(text.exitCode == exitCode, qPrintable(text.out + text.err));
    QVERIFY2(text.out.endsWith(exitCode == 0 ? QStringLiteral("\nhealthy\n")
                                             : QStringLiteral("\nnot healthy\n")),
             qPrintable(text.out));
    if (!problem.isEmpty())
        QVERIFY2(text.out.contains(problem), qPrintable(text.out));

    const Run json = runOn(address, {QStringLiteral("check"), QStringLiteral("--json")});
    // The JSON form must agree with the text form on the exit code and the verdict, and it also
    // names the rights.
    QCOMPARE(json.exitCode, exitCode);
    const QJsonObject report = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QCOMPARE(report.value(QStringLiteral("healthy")).toBool(), exitCode == 0);
    QCOMPARE(report.value(QStringLiteral("rights")).toString(), rights);
    // Only a healthy catalogue must report the current schema version, a revision above zero, and
    // a fingerprint equal to the text report's fingerprint line and 64 characters long.
    if (exitCode == 0) {
        QCOMPARE(report.value(QStringLiteral("schema_version")).toInt(),
                 CatalogueSchema::CurrentVersion);
        QCOMPARE(report.value(QStringLiteral("fingerprint")).toString(), fingerprintLine(text.out));
        QCOMPARE(report.value(QStringLiteral("fingerprint")).toString().size(), 64);
        QVERIFY(report.value(QStringLiteral("revision")).toInteger() > 0);
    }
}

// A version-2 catalogue on a server with the roles applied: the new program
// upgrades it for nobody; editor and reader read it and are told in one
// sentence what to ask IT for. The owner upgrades it; then the editor edits and
// the reader reads, without the roles script run again, and the trail holds
// the UPGRADE row.
void TestCliAdmin::serverUpgradeByTheOwner()
{
    // The schema version the catalogue is taken back to: 2 (no trail) or 3 (a trail without change
    // sets).
    QFETCH(int, from);
    skipWithoutServer();
    LocatedCatalogue catalogue(LocatedCatalogue::server());
    TestServer &server = LocatedCatalogue::testServer();
    const QString database = catalogue.database();
    {
        RawConnection raw(catalogue.path());
        fill(raw);
        // Filled while still current, then taken back, so the older catalogue holds the same type,
        // grade, components and ratio as a new one.
        if (from == 2)
            makeVersion2(raw, true);
        else
            makeVersion3(raw, true);
    }
    // The line the upgrade must print, for example "schema version: 2 -> " followed by
    // CatalogueSchema::CurrentVersion.
    const QString fromTo =
        QStringLiteral("schema version: %1 -> %2").arg(from).arg(CatalogueSchema::CurrentVersion);
    // The roles are applied to the older schema. The upgrade itself must then give the new objects
    // their grants; the test never runs the roles script again.
    roles(server, database);
    const QString editor = server.url(database, QStringLiteral("anna"));
    const QString reader = server.url(database, QStringLiteral("rita"));
    const QString owner = server.url(database, QStringLiteral("ivan"));
    QTemporaryDir dir;
    const QString xml = dir.filePath(QStringLiteral("petrol.xml"));

    // Reading must still work for both logins. The warning on stderr must be exactly one line,
    // counted by its single newline, and it must name the upgrade command.
    for (const QString &login : {editor, reader}) {
        const Run types = runOn(login, {QStringLiteral("types"), QStringLiteral("--grades")});
        QVERIFY2(types.exitCode == 0, qPrintable(types.err));
        QVERIFY2(types.out.contains(QStringLiteral("АИ-92")), qPrintable(types.out));
        QVERIFY2(types.err.contains(QStringLiteral("velmarident upgrade-catalogue")),
                 qPrintable(types.err));
        QCOMPARE(types.err.count(QLatin1Char('\n')), 1);
    }
    // The export only reads, so it succeeds. The import writes, so it is refused with exit 2 and a
    // pointer to upgrade-catalogue. The unchanged version shows that neither login upgraded the
    // catalogue on the way.
    Run r = runOn(editor, {QStringLiteral("export-type"), QStringLiteral("--type"),
                           QStringLiteral("Бензины"), xml});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    r = runOn(editor, {QStringLiteral("import-type"), xml, QStringLiteral("--name"),
                       QStringLiteral("Копия")});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QStringLiteral("upgrade-catalogue")), qPrintable(r.err));
    QCOMPARE(server.value(database, QStringLiteral("SELECT Version FROM SchemaVersion")).toInt(),
             from);
    if (from == 3) {
        // A reader reads the trail as it is.
        const Run oldTrail = runOn(reader, {QStringLiteral("history")});
        QVERIFY2(oldTrail.exitCode == 0, qPrintable(oldTrail.err));
        // Five INSERT rows, one for each row that fill wrote: one type, one grade, two components
        // and one ratio.
        QCOMPARE(oldTrail.out.count(QStringLiteral("  INSERT  ")), 5);
    }

    // --dry-run must name the same step but leave the stored version as it was.
    const Run dry = run({QStringLiteral("upgrade-catalogue"), QStringLiteral("--dry-run"), owner});
    QVERIFY2(dry.exitCode == 0, qPrintable(dry.err));
    QVERIFY2(dry.out.contains(fromTo), qPrintable(dry.out));
    QCOMPARE(server.value(database, QStringLiteral("SELECT Version FROM SchemaVersion")).toInt(),
             from);

    const Run upgrade = run({QStringLiteral("upgrade-catalogue"), owner});
    QVERIFY2(upgrade.exitCode == 0, qPrintable(upgrade.err));
    QVERIFY2(upgrade.out.contains(fromTo), qPrintable(upgrade.out));
    QVERIFY2(upgrade.out.contains(QStringLiteral("granted: velmar_editor")),
             qPrintable(upgrade.out));
    QCOMPARE(server.value(database, QStringLiteral("SELECT Version FROM SchemaVersion")).toInt(),
             CatalogueSchema::CurrentVersion);
    // PostgreSQL folds unquoted names to lower case, so the table is looked up as 'audittrail'.
    // Its owner must be the owner group, not the login ivan who ran the upgrade.
    QCOMPARE(server
                 .value(database, QStringLiteral("SELECT pg_get_userbyid(relowner) FROM pg_class"
                                                 " WHERE relname = 'audittrail'"))
                 .toString(),
             QStringLiteral("velmar_owner"));

    // The same import that was refused now succeeds, with nothing on stderr: no upgrade notice is
    // left.
    r = runOn(editor, {QStringLiteral("import-type"), xml, QStringLiteral("--name"),
                       QStringLiteral("Копия")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    r = runOn(reader, {QStringLiteral("history")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("ivan")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("UPGRADE")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("anna")), qPrintable(r.out));
    // The rows of before each alone, as they were; the editor's import one set.
    QCOMPARE((QLatin1Char('\n') + r.out).count(QStringLiteral("\n2")), (from == 2 ? 0 : 5) + 1 + 1);
    QVERIFY2(r.out.contains(QStringLiteral("  anna  CHANGE SET ")), qPrintable(r.out));
    // Five indented lines, as many as the rows that an imported copy of fill's type holds: one
    // type, one grade, two components and one ratio.
    QCOMPARE(r.out.count(QStringLiteral("\n    2")), 5);
    r = runOn(reader, {QStringLiteral("check")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));

    // Run again: nothing to upgrade, the grants given once more, no second row.
    const Run again = run({QStringLiteral("upgrade-catalogue"), owner});
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    QVERIFY2(again.out.contains(QStringLiteral("already current")), qPrintable(again.out));
    QCOMPARE(server
                 .value(database,
                        QStringLiteral("SELECT count(*) FROM AuditTrail WHERE Action = 'UPGRADE'"))
                 .toInt(),
             1);
}

void TestCliAdmin::serverUpgradeByTheOwner_data()
{
    QTest::addColumn<int>("from");
    // One run for each older schema; from version 3, the old trail rows must survive the upgrade.
    QTest::newRow("schema 2") << 2;
    QTest::newRow("schema 3, a trail without change sets") << 3;
}

// An older file the user may write is upgraded on opening: said on stderr,
// kept as a copy, recorded in the trail under the user's login.
void TestCliAdmin::fileUpgradeAnnouncedAndRecorded()
{
    LocatedCatalogue catalogue(LocatedCatalogue::file());
    {
        RawConnection raw(catalogue.path());
        fill(raw);
        // false selects the file forms: no " ON table" for triggers, and the version in
        // user_version.
        makeVersion2(raw, false);
    }
    // Any command that opens a writable older file upgrades it. Stderr says, in Russian, that the
    // file was upgraded from version 2 to the current one, and names the backup, which is the
    // catalogue's path with ".v2.bak" added.
    const Run types = runOn(catalogue.path(), {QStringLiteral("types")});
    QVERIFY2(types.exitCode == 0, qPrintable(types.err));
    QVERIFY2(types.err.contains(QStringLiteral("обновлён с версии 2 до версии %1")
                                    .arg(CatalogueSchema::CurrentVersion)),
             qPrintable(types.err));
    QVERIFY2(types.err.contains(catalogue.path() + QStringLiteral(".v2.bak")),
             qPrintable(types.err));
    QVERIFY(QFile::exists(catalogue.path() + QStringLiteral(".v2.bak")));

    // The second opening finds the file current and says nothing.
    const Run again = runOn(catalogue.path(), {QStringLiteral("types")});
    QVERIFY2(again.err.isEmpty(), qPrintable(again.err));
    const Run history = runOn(catalogue.path(), {QStringLiteral("history")});
    QVERIFY2(history.exitCode == 0, qPrintable(history.err));
    // Exactly one history line, the UPGRADE row: at version 2 there was no trail, so fill's
    // inserts left no rows in it.
    QCOMPARE(history.out.count(QLatin1Char('\n')), 1);
    QVERIFY2(history.out.contains(QStringLiteral("UPGRADE")), qPrintable(history.out));

    // upgrade-catalogue run by hand on the upgraded file has nothing left to do.
    const Run upgrade = run({QStringLiteral("upgrade-catalogue"), catalogue.path()});
    QVERIFY2(upgrade.exitCode == 0, qPrintable(upgrade.err));
    QVERIFY2(upgrade.out.contains(QStringLiteral("already current")), qPrintable(upgrade.out));
}

void TestCliAdmin::exampleCatalogueHasEmptyTrail()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("example.db"));
    // init-db --example makes a new file catalogue with sample content.
    const Run made = run({QStringLiteral("init-db"), path, QStringLiteral("--example")});
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    RawConnection raw(path);
    QVERIFY(raw.value(QStringLiteral("SELECT count(*) FROM Themes")).toInt() > 0);
    // The sample content is present, but none of it is recorded as edits in the trail.
    QCOMPARE(raw.value(QStringLiteral("SELECT count(*) FROM AuditTrail")).toInt(), 0);
}

// QTEST_GUILESS_MAIN builds a main function without a GUI application. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestCliAdmin)
#include "test_cliadmin.moc"
