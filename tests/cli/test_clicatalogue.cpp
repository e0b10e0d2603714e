// velmarident on a damaged catalogue, velmarident backup while another
// program edits the catalogue, and the commands of a login the server lets
// read but not change. Every case has a row for a catalogue file and one for
// a catalogue on a PostgreSQL server; what is about a catalogue file as such
// runs on the file only.
#include "cataloguedamage.h"
#include "chromwriter.h"
#include "locatedcatalogue.h"
#include "memorylimit.h"
#include "moduletables.h"
#include "rawconnection.h"
#include "scripteddialogs.h"
#include "tdbmodule.h"
#include "testserver.h"
#include "toolrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestCliCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();

    void damagedCatalogueIsNamed_data();
    void damagedCatalogueIsNamed();
    void backupWhileAnotherEdits();
    void backupRefusesTheCatalogueItself();
    void killedAndRunAgain_data();
    void killedAndRunAgain();
    void longHistoryStreamed();
    void refusedLoginChangesNothing_data();
    void refusedLoginChangesNothing();

private:
    using Run = ToolRun;
    static Run run(const QString &db, const QStringList &args);

    QString m_location; // "file" or "server"
};

void TestCliCatalogue::initTestCase_data()
{
    LocatedCatalogue::addLocations();
}

void TestCliCatalogue::initTestCase()
{
    // The example catalogue, for the cases that copy a catalogue with content.
    LocatedCatalogue::fill(
        [](const QString &file) {
            QProcess init;
            init.start(QStringLiteral(VELMARIDENT_EXE),
                       {QStringLiteral("init-db"), file, QStringLiteral("--example")});
            QVERIFY(init.waitForFinished(60000));
            QCOMPARE(init.exitCode(), 0);
        },
        LocatedCatalogue::Start::NoFile);
}

void TestCliCatalogue::init()
{
    QFETCH_GLOBAL(QString, location);
    if (const QString reason = LocatedCatalogue::unavailable(location); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_location = location;
}

TestCliCatalogue::Run TestCliCatalogue::run(const QString &db, const QStringList &args)
{
    return runTool(QStringLiteral(VELMARIDENT_EXE), QStringList{QStringLiteral("--db"), db} + args,
                   120000);
}

void TestCliCatalogue::damagedCatalogueIsNamed_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("identify") << QStringList{"identify", "--type", "Бензины", "none.chr"};
    QTest::newRow("export-type") << QStringList{"export-type", "--type", "Бензины", "out.xml"};
}

// 200 grades of 15 components: the first grade's rows lie on pages before the
// damaged last one, so the catalogue opens and the damage is met part-way
// through reading the type's grades.
void TestCliCatalogue::damagedCatalogueIsNamed()
{
    QFETCH(QStringList, args);
    if (m_location == LocatedCatalogue::server())
        QSKIP("a damaged page of a catalogue file: a server keeps its own pages");
    LocatedCatalogue catalogue(m_location);
    {
        RawConnection raw(catalogue.path());
        raw.exec(QStringLiteral("INSERT INTO Themes (Theme, Name) VALUES (1, 'Бензины')"));
        raw.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                                " WHERE i < 200) INSERT INTO Mixs (Mix, Name, Theme)"
                                " SELECT i, 'Сорт ' || i, 1 FROM n"));
        raw.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n"
                                " WHERE i < 2999) INSERT INTO Components (Mix, Name, MaxConc)"
                                " SELECT 1 + i / 15, 'Компонент ' || (i % 15), 10 FROM n"));
    }
    CatalogueDamage::overwriteLastLeaf(catalogue.path(), QStringLiteral("Components"));
    QTemporaryDir dir;
    for (QString &arg : args)
        if (arg.contains(QLatin1Char('.')))
            arg = dir.filePath(arg);

    const Run r = run(catalogue.path(), args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.startsWith(
                 QStringLiteral("velmarident: Каталог %1 повреждён: ").arg(catalogue.path())),
             qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("malformed")), qPrintable(r.err));
    QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.xml"))));
}

// The editor commits type N and its grade in one transaction and then prints
// N; every N printed before the backup started must be in the copy, and the
// copy must be one committed state: types 1..M, each with its grade.
void TestCliCatalogue::backupWhileAnotherEdits()
{
    if (m_location == LocatedCatalogue::server())
        QSKIP("backup copies a catalogue file; on a server it is refused naming pg_dump, which "
              "test_cliserver's backupRefused checks");
    LocatedCatalogue catalogue(m_location);
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.db"));

    QProcess editor;
    editor.start(QStringLiteral(CATALOGUE_EDITOR_EXE), {catalogue.path()});
    QVERIFY(editor.waitForStarted());
    // One round of the editor: a commit, answered with its number.
    int committed = 0;
    const auto editOnce = [&editor, &committed] {
        editor.write("\n");
        while (!editor.canReadLine())
            if (!editor.waitForReadyRead(60000))
                return false;
        committed = editor.readLine().trimmed().toInt();
        return true;
    };
    while (committed < 200)
        QVERIFY2(editOnce(), "the editor stopped");

    const int beforeBackup = committed;
    // The editor goes on editing for as long as the backup runs.
    QProcess backup;
    backup.start(QStringLiteral(VELMARIDENT_EXE),
                 {QStringLiteral("--db"), catalogue.path(), QStringLiteral("backup"), copy});
    QVERIFY(backup.waitForStarted());
    while (!backup.waitForFinished(0))
        QVERIFY2(editOnce(), "the editor stopped");
    QCOMPARE(editor.state(), QProcess::Running);
    editor.closeWriteChannel();
    QVERIFY(editor.waitForFinished());
    Run r;
    r.exitCode = backup.exitStatus() == QProcess::NormalExit ? backup.exitCode() : -1;
    r.out = QString::fromUtf8(backup.readAllStandardOutput());
    r.err = QString::fromUtf8(backup.readAllStandardError());
    QVERIFY2(r.exitCode == 0 && r.err.isEmpty(), qPrintable(r.err));

    {
        RawConnection raw(copy);
        QCOMPARE(raw.value(QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
        const int types = raw.value(QStringLiteral("SELECT count(*) FROM Themes")).toInt();
        QVERIFY2(types >= beforeBackup,
                 qPrintable(QStringLiteral("%1 < %2").arg(types).arg(beforeBackup)));
        QCOMPARE(raw.value(QStringLiteral("SELECT count(*) FROM Themes WHERE Name = 'Правка ' || "
                                          "Theme"))
                     .toInt(),
                 types);
        QCOMPARE(raw.value(QStringLiteral("SELECT count(*) FROM Mixs")).toInt(), types);
        QCOMPARE(raw.value(QStringLiteral("SELECT Revision FROM CatalogueRevision")).toInt(),
                 2 * types);
        QVERIFY2(r.out.contains(QStringLiteral("ревизия %1").arg(2 * types)), qPrintable(r.out));
    }
    // The program opens the copy as a catalogue of its own.
    ScriptedDialogs dialogs;
    TDBModule module(copy);
    QVERIFY(ThemeTable(module).recordCount() >= beforeBackup);
}

void TestCliCatalogue::backupRefusesTheCatalogueItself()
{
    if (m_location == LocatedCatalogue::server())
        QSKIP("a copy in the place of the catalogue file: a catalogue on a server has no file");
    LocatedCatalogue catalogue(m_location);
    QFile file(catalogue.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const Run r = run(catalogue.path(), {QStringLiteral("backup"), catalogue.path()});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QStringLiteral("это файл самого каталога")), qPrintable(r.err));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestCliCatalogue::killedAndRunAgain_data()
{
    // The command is killed (SIGKILL, as a power cut or the OOM killer would)
    // at the when-th call of a system call, then run again as it was.
    QTest::addColumn<QString>("command"); // backup or copy-catalogue
    QTest::addColumn<QString>("syscall");
    QTest::addColumn<int>("when");
    QTest::newRow("backup: in the copy") << "backup"
                                         << "pwrite64" << 3;
    QTest::newRow("backup: putting it in place") << "backup"
                                                 << "rename" << 1;
    QTest::newRow("copy-catalogue: making the schema") << "copy-catalogue"
                                                       << "pwrite64" << 2;
    QTest::newRow("copy-catalogue: writing the rows") << "copy-catalogue"
                                                      << "fdatasync" << 2;
    QTest::newRow("copy-catalogue: putting it in place") << "copy-catalogue"
                                                         << "rename" << 1;
}

void TestCliCatalogue::killedAndRunAgain()
{
    QFETCH(QString, command);
    QFETCH(QString, syscall);
    QFETCH(int, when);
    if (command == QLatin1String("backup") && m_location == LocatedCatalogue::server())
        QSKIP("backup copies a catalogue file");
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    QVERIFY2(!strace.isEmpty(), "strace (tools/debian-packages.txt) kills at a system call");
    LocatedCatalogue catalogue(m_location, LocatedCatalogue::Content::Filled);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("копия.db"));
    // A backup replaces yesterday's; a catalogue copy makes a new file.
    const bool backup = command == QLatin1String("backup");
    const QStringList args = backup ? QStringList{"--db", catalogue.path(), "backup", target}
                                    : QStringList{"copy-catalogue", catalogue.path(), target};
    if (backup)
        QCOMPARE(run(catalogue.path(), {QStringLiteral("backup"), target}).exitCode, 0);
    const auto contentOf = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray yesterday = contentOf(target);

    QProcess killed;
    killed.start(
        strace,
        QStringList{"-f", "-qq", "-o", "/dev/null", "-e",
                    QStringLiteral("inject=%1:signal=SIGKILL:when=%2").arg(syscall).arg(when),
                    VELMARIDENT_EXE}
            + args);
    QVERIFY(killed.waitForFinished(120000));
    if (killed.readAllStandardError().contains("ptrace"))
        QSKIP("strace may not trace here");
    QVERIFY2(killed.exitCode() != 0, "the command was not killed: no such system call");
    // The target is yesterday's backup, or no file at all: never a part.
    QCOMPARE(contentOf(target), yesterday);
    QCOMPARE(QFileInfo::exists(target), backup);

    QProcess again;
    again.start(QStringLiteral(VELMARIDENT_EXE), args);
    QVERIFY(again.waitForFinished(120000));
    const QString err = QString::fromUtf8(again.readAllStandardError());
    QVERIFY2(again.exitStatus() == QProcess::NormalExit && again.exitCode() == 0, qPrintable(err));
    // Nothing of the killed run is left beside the target.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("копия.db")});
    const Run types = run(target, {QStringLiteral("types")});
    QVERIFY2(types.exitCode == 0 && !types.out.isEmpty(), qPrintable(types.err));
}

void TestCliCatalogue::longHistoryStreamed()
{
    // A trail of 150,000 changes is written out as it is read: the tool needs
    // no more memory for it than for a short one (held whole, it would need
    // half a gigabyte).
    if (m_location == LocatedCatalogue::server())
        QSKIP("the trail is filled by the file's own statement");
    if (const QString reason = MemoryLimit::unavailable(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    LocatedCatalogue catalogue(m_location, LocatedCatalogue::Content::Filled);
    const qint64 least =
        MemoryLimit::least(QStringLiteral(VELMARIDENT_EXE), {"--db", catalogue.path(), "history"});
    QVERIFY(least > 0);
    const int rows = 150000;
    {
        RawConnection raw(catalogue.path());
        raw.exec(QStringLiteral(
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                     "INSERT INTO AuditTrail (ChangedAt, Login, Action, TableName, RowKey, "
                     "TypeName, OldValues, NewValues) SELECT '2026-12-13T09:15:02.125Z', 'lab', "
                     "'UPDATE', 'Components', i, 'Бензины', "
                     "'{\"Component\":' || i || ',\"Mix\":1,\"Name\":\"' || printf('%.300c', 'x') "
                     "|| '\",\"GostName\":\"\",\"MinConc\":0,\"MaxConc\":5,\"IsGroup\":0,"
                     "\"Enabled\":0}', "
                     "'{\"Component\":' || i || ',\"Mix\":1,\"Name\":\"' || printf('%.300c', 'y') "
                     "|| '\",\"GostName\":\"\",\"MinConc\":0,\"MaxConc\":6,\"IsGroup\":0,"
                     "\"Enabled\":0}' FROM n")
                     .arg(rows));
    }
    const MemoryLimit::Run run = MemoryLimit::run(
        least + 64 * 1024, QStringLiteral(VELMARIDENT_EXE), {"--db", catalogue.path(), "history"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QList<QByteArray> lines = run.out.split('\n');
    QVERIFY(lines.size() > rows);
    QVERIFY2(lines.at(lines.size() - 2).contains("MaxConc: 5 → 6"),
             lines.at(lines.size() - 2).left(200).constData());
}

void TestCliCatalogue::refusedLoginChangesNothing_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("message");
    QTest::newRow("a reader: refused at once")
        << "rita"
        << "velmar_reader" << QString()
        << "Сервер не разрешает пользователю rita изменять каталог.";
    // The server's own refusal part-way through the import: the type and its
    // grade are written (or the old type deleted) before the components meet it.
    QTest::newRow("an editor the server refuses new components")
        << "eddie"
        << "velmar_editor"
        << "ALTER TABLE Components ENABLE ROW LEVEL SECURITY;"
           "CREATE POLICY Everything ON Components USING (true) WITH CHECK (true);"
           "CREATE POLICY NoNewComponents ON Components AS RESTRICTIVE FOR INSERT"
           " TO velmar_editor WITH CHECK (false)"
        << "Сервер отказал пользователю eddie";
}

// A login the server lets read but not change lists, exports and identifies;
// an import gets the server's refusal naming the login and exit code 2, and
// leaves the catalogue, its revision and its audit trail as they were, a
// replacement (a delete before the inserts) included. The logins are made as
// the README tells IT to. On a file the rights are its folder's:
// test_clisharing's readOnlyShare runs the commands as a user who may not write.
void TestCliCatalogue::refusedLoginChangesNothing()
{
    QFETCH(QString, login);
    QFETCH(QString, group);
    QFETCH(QString, rule);
    QFETCH(QString, message);
    if (m_location == LocatedCatalogue::file())
        QSKIP("a file's rights are its folder's: test_clisharing's readOnlyShare checks them");
    LocatedCatalogue catalogue(m_location);
    TestServer &server = LocatedCatalogue::testServer();
    const QString database = catalogue.database();
    server.exec(database,
                QStringLiteral("INSERT INTO Themes (Name, GostTheme) VALUES ('Бензины', 1);"
                               "INSERT INTO Mixs (Name, Theme) VALUES ('АИ-92', 1);"
                               "INSERT INTO Components (Mix, Name, MinConc, MaxConc)"
                               " VALUES (1, 'Бензол', 0, 5)"));
    const QString script = server.runScript(database, QStringLiteral(VELMAR_ROLES_SCRIPT));
    QVERIFY2(script.isNull(), qPrintable(script));
    // The roles are the server's, made once for all databases.
    server.exec(database,
                QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = "
                               "'%1') THEN CREATE ROLE %1 LOGIN IN ROLE %2; END IF; END $$")
                    .arg(login, group));
    if (!rule.isEmpty())
        server.exec(database, rule);
    const auto state = [&] {
        return server
            .value(database,
                   QStringLiteral("SELECT (SELECT count(*) FROM AuditTrail) || '|' || (SELECT "
                                  "Revision FROM CatalogueRevision) || '|' || (SELECT "
                                  "string_agg(n, ',' ORDER BY n) FROM (SELECT Theme || Name AS n "
                                  "FROM Themes UNION ALL SELECT Mix || Name FROM Mixs UNION ALL "
                                  "SELECT Component || Name FROM Components) names)"))
            .toString();
    };
    const QString before = state();
    const QString reader = server.url(database, login);
    QTemporaryDir dir;

    Run r = run(reader, {QStringLiteral("types"), QStringLiteral("--grades")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("АИ-92")), qPrintable(r.out));

    const QString xml = dir.filePath(QStringLiteral("petrol.xml"));
    r = run(reader, {QStringLiteral("export-type"), QStringLiteral("--type"),
                     QStringLiteral("Бензины"), xml});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    ChromWriter::MethodImage method;
    method.addComp(QStringLiteral("Бензол"), 1);
    ChromWriter::ChromImage image;
    image.setMethod(method);
    image.addIdent(0, 2.5, 2.5, 2.5, 2.5);
    const QString chrom = dir.filePath(QStringLiteral("petrol.chr"));
    QVERIFY(ChromWriter::writeFile(chrom, image.write()));
    r = run(reader, {QStringLiteral("identify"), QStringLiteral("--type"),
                     QStringLiteral("Бензины"), chrom});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("АИ-92")), qPrintable(r.out));

    for (const QStringList &import :
         {QStringList{QStringLiteral("--name"), QStringLiteral("Копия")},
          QStringList{QStringLiteral("--replace")}}) {
        r = run(reader, QStringList{QStringLiteral("import-type"), xml} + import);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        for (const QString &line : r.err.chopped(1).split(QLatin1Char('\n')))
            QVERIFY2(line.startsWith(QLatin1String("velmarident: ")), qPrintable(r.err));
        QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
        QCOMPARE(state(), before);
    }
}

QTEST_GUILESS_MAIN(TestCliCatalogue)
#include "test_clicatalogue.moc"
