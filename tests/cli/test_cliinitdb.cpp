// velmarident init-db: creates an empty catalogue, never overwrites a file.
#include "moduletables.h"
#include "scripteddialogs.h"
#include "tdbmodule.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Each slot runs the built tool as a child process and makes its own QTemporaryDir, so no case
// sees another's files.
class TestCliInitDb : public QObject
{
    Q_OBJECT

private slots:
    void createsAnEmptyCatalogue();
    void groupOfASharedFolderMayWrite_data();
    void groupOfASharedFolderMayWrite();
    void refusals_data();
    void refusals();

private:
    // Outcome of one run: exit code and stderr; stdout is not kept.
    struct Run {
        int exitCode;
        QString err;
    };
    static Run velmarident(const QStringList &arguments);
};

TestCliInitDb::Run TestCliInitDb::velmarident(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(VELMARIDENT_EXE), arguments);
    // A run still going after 60 s is reported as exit -1, which no row expects, so the case fails
    // with "did not finish" as its message.
    if (!process.waitForFinished(60000))
        return {-1, QStringLiteral("did not finish")};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

void TestCliInitDb::createsAnEmptyCatalogue()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.db"));
    const Run run = velmarident({QStringLiteral("init-db"), path});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));

    ScriptedDialogs dialogs;
    TDBModule db(path);
    // A freshly made catalogue has no themes, so the first one inserted is expected to get number
    // 1.
    QVERIFY(ThemeTable(db).isEmpty());
    QCOMPARE(db.InsertTheme(QStringLiteral("Тип"), QString()), 1);
}

// The lab's folder is group-writable, so its catalogue is made for the group
// too; elsewhere the file keeps the user's usual permissions.
void TestCliInitDb::groupOfASharedFolderMayWrite_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("example");
    QTest::addColumn<bool>("groupWrites");

    // 02775 is group-writable with setgid, 0700 shuts the group out, 0755 lets the group read but
    // not write; the example catalogue is checked as well as the empty one.
    QTest::newRow("shared folder, empty catalogue") << 02775 << false << true;
    QTest::newRow("shared folder, example") << 02775 << true << true;
    QTest::newRow("private folder") << 0700 << false << false;
    QTest::newRow("folder the group reads") << 0755 << true << false;
}

void TestCliInitDb::groupOfASharedFolderMayWrite()
{
    QFETCH(int, folderMode);
    QFETCH(bool, example);
    QFETCH(bool, groupWrites);

    // With umask 022 the test itself never leaves group write on a new file, so a group-writable
    // catalogue can only come from the tool; the old mask is put back right after the run.
    const mode_t previousMask = umask(022);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("lab"));
    QVERIFY(QDir().mkdir(folder));
    // The mode is set with chmod after mkdir because mkdir's mode passes through umask 022, which
    // would strip the group write bit from 02775.
    QCOMPARE(chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);
    const QString path = folder + QStringLiteral("/velmarbase2.db");
    QStringList arguments{QStringLiteral("init-db"), path};
    if (example)
        arguments << QStringLiteral("--example");
    const Run run = velmarident(arguments);
    umask(previousMask);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(bool(QFile::permissions(path) & QFile::WriteGroup), groupWrites);
    QVERIFY(QFile::permissions(path) & QFile::ReadOwner);
    // In no row may others write the catalogue.
    QVERIFY(!(QFile::permissions(path) & QFile::WriteOther));
}

void TestCliInitDb::refusals_data()
{
    // Any other argument ending in ".db" becomes a path inside the case's temporary folder.
    QTest::addColumn<QStringList>("arguments"); // "@" stands for the existing file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // A refused path gives exit 2 with a message; a missing path is a usage error with exit 1.
    QTest::newRow("existing file") << QStringList{"init-db", "@"} << 2 << "Файл уже существует";
    QTest::newRow("missing folder")
        << QStringList{"init-db", "no/such/folder/x.db"} << 2 << "Невозможно создать базу данных";
    // An empty message is contained in any stderr, so only the exit code is checked here.
    QTest::newRow("no path") << QStringList{"init-db"} << 1 << "";
}

void TestCliInitDb::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("keep.db"));
    {
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Every row, including those that never name this file, checks afterwards that it still
        // holds exactly these bytes.
        file.write("keep me");
    }
    for (QString &argument : arguments) {
        if (argument == QLatin1String("@"))
            argument = existing;
        else if (argument.endsWith(QLatin1String(".db")))
            argument = dir.filePath(argument);
    }
    const Run run = velmarident(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));

    QFile file(existing);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
    // The refused catalogue is not created under its bare file name at the top of the folder
    // either.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.db"))));
}

QTEST_GUILESS_MAIN(TestCliInitDb)
#include "test_cliinitdb.moc"
