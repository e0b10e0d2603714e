// velmarident init-db: creates an empty catalogue, never overwrites a file.
#include "scripteddialogs.h"
#include "tdbmodule.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestCliInitDb : public QObject
{
    Q_OBJECT

private slots:
    void createsAnEmptyCatalogue();
    void refusals_data();
    void refusals();

private:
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
    TDBModule db(path, dialogs);
    QVERIFY(db.ThemeTable.isEmpty());
    QCOMPARE(db.InsertTheme(QStringLiteral("Тип"), QString()), 1);
}

void TestCliInitDb::refusals_data()
{
    QTest::addColumn<QStringList>("arguments"); // "@" stands for the existing file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("existing file") << QStringList{"init-db", "@"} << 2 << "Файл уже существует";
    QTest::newRow("missing folder")
        << QStringList{"init-db", "no/such/folder/x.db"} << 2 << "Невозможно создать базу данных";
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
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.db"))));
}

QTEST_GUILESS_MAIN(TestCliInitDb)
#include "test_cliinitdb.moc"
