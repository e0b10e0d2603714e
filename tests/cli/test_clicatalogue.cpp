// velmarident on a damaged catalogue, and velmarident backup while another
// program edits the catalogue.
#include "cataloguedamage.h"
#include "rawconnection.h"
#include "scripteddialogs.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestCliCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void damagedCatalogueIsNamed_data();
    void damagedCatalogueIsNamed();
    void backupWhileAnotherEdits();
    void backupRefusesTheCatalogueItself();

private:
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    static Run run(const QString &db, const QStringList &args);
};

TestCliCatalogue::Run TestCliCatalogue::run(const QString &db, const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(VELMARIDENT_EXE), QStringList{QStringLiteral("--db"), db} + args);
    Run result;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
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
    TempCatalogue catalogue;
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
    TempCatalogue catalogue;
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
    QVERIFY(module.ThemeTable().recordCount() >= beforeBackup);
}

void TestCliCatalogue::backupRefusesTheCatalogueItself()
{
    TempCatalogue catalogue;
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

QTEST_GUILESS_MAIN(TestCliCatalogue)
#include "test_clicatalogue.moc"
