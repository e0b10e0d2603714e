// Creating a catalogue and opening one that cannot be used: each failure is a
// CatalogueError with the file and the reason, never a crash, and nothing is
// changed on disk.
#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "catalogueschema.h"
#include "scripteddialogs.h"
#include "sqlstatement.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

class TestCatalogueOpen : public QObject
{
    Q_OBJECT

private slots:
    void newCatalogueIsEmptyAndUsable();
    void createRefusesAnExistingFile();
    void schemaDefaultsAndCascades();
    void notSqlite_data();
    void notSqlite();
    void missingFile();
    void readOnlyFolder();
    void lockedByAnotherConnection();
    void modulesUseSeparateConnections();

private:
    static QString openError(const QString &path, int busyTimeoutMs = 200);
};

QString TestCatalogueOpen::openError(const QString &path, int busyTimeoutMs)
{
    ScriptedDialogs dialogs;
    try {
        TDBModule module(path, dialogs, nullptr, busyTimeoutMs);
    } catch (const CatalogueError &error) {
        return error.message();
    }
    return QString();
}

void TestCatalogueOpen::newCatalogueIsEmptyAndUsable()
{
    TempCatalogue catalogue;
    ScriptedDialogs dialogs;
    TDBModule module(catalogue.path(), dialogs);
    QVERIFY(module.ThemeTable.isActive());
    QVERIFY(module.ThemeTable.isEmpty());
    QVERIFY(module.MixTable.isEmpty());
    QCOMPARE(module.MixTable.param(QStringLiteral("Theme")).toInt(), -1);
    QCOMPARE(module.ComponentTable.param(QStringLiteral("Mix")).toInt(), -1);
    QVERIFY(module.DivideTable.isActive());
    QCOMPARE(module.OldMix, 0);
    QVERIFY(!module.AllowScrollEvent);
    QVERIFY(!module.AllowReadOnlyManage);

    QSqlQuery query(module.IdentConnect());
    QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
    QVERIFY(query.exec(QStringLiteral("PRAGMA foreign_keys")) && query.next());
    QCOMPARE(query.value(0).toInt(), 1);
}

void TestCatalogueOpen::createRefusesAnExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.db"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    QVERIFY_THROWS_EXCEPTION(CatalogueError, CatalogueSchema::createFile(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
}

void TestCatalogueOpen::schemaDefaultsAndCascades()
{
    TempCatalogue catalogue;
    const QString name = CatalogueConnection::uniqueName();
    QSqlDatabase db = CatalogueConnection::open(catalogue.path(), name);
    const auto run = [&](const char *sql) {
        SqlStatement::execute(db, QString::fromUtf8(sql), {});
    };
    const auto value = [&](const char *sql) {
        QSqlQuery query = SqlStatement::execute(db, QString::fromUtf8(sql), {});
        return query.next() ? query.value(0) : QVariant();
    };
    run("INSERT INTO Themes (Name) VALUES ('Т')");
    run("INSERT INTO Mixs (Name, Theme) VALUES ('С', 1)");
    run("INSERT INTO Components (Mix, Name) VALUES (1, 'a')");
    run("INSERT INTO Components (Mix, Name) VALUES (1, 'b')");
    run("INSERT INTO Components (Mix, Name) VALUES (1, 'c')");
    run("INSERT INTO Divides (Mix, CompIndex1, CompIndex2) VALUES (1, 1, 2)");
    run("INSERT INTO Divides (Mix, CompIndex1, CompIndex2) VALUES (1, 2, 3)");

    // Columns left out read as 0 and false.
    QCOMPARE(value("SELECT GostTheme FROM Themes").toInt(), 0);
    QCOMPARE(value("SELECT MinConc + MaxConc + IsGroup + Enabled FROM Components").toInt(), 0);
    QCOMPARE(value("SELECT MinConc + MaxConc + Enabled FROM Divides").toInt(), 0);

    // Keys are never reused, even after the highest row was deleted.
    run("INSERT INTO Themes (Name) VALUES ('Т2')");
    run("DELETE FROM Themes WHERE Theme=2");
    run("INSERT INTO Themes (Name) VALUES ('Т3')");
    QCOMPARE(value("SELECT max(Theme) FROM Themes").toInt(), 3);

    // A deleted component takes the ratios that name it; a deleted type takes all.
    run("DELETE FROM Components WHERE Component=1");
    QCOMPARE(value("SELECT count(*) FROM Divides").toInt(), 1);
    run("DELETE FROM Themes WHERE Theme=1");
    QCOMPARE(value("SELECT (SELECT count(*) FROM Mixs) + (SELECT count(*) FROM Components)"
                   " + (SELECT count(*) FROM Divides)")
                 .toInt(),
             0);

    // A grade of a type that does not exist is refused.
    QVERIFY_THROWS_EXCEPTION(CatalogueError,
                             run("INSERT INTO Mixs (Name, Theme) VALUES ('x', 99)"));
    db = QSqlDatabase();
    CatalogueConnection::close(name);
}

void TestCatalogueOpen::notSqlite_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");

    QTest::newRow("text file") << QByteArray(4096, 'x') << "Файл не является базой данных SQLite.";
    QTest::newRow("empty file") << QByteArray()
                                << "Файл не является каталогом: нет таблиц Themes, Mixs, "
                                   "Components, Divides.";
}

void TestCatalogueOpen::notSqlite()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velmarbase2.db"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QString message = openError(path);
    QVERIFY2(message.startsWith(QStringLiteral("Невозможно открыть базу данных : ") + path
                                + QLatin1Char('\n')),
             qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

void TestCatalogueOpen::missingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("velmarbase2.db"));
    QCOMPARE(openError(path),
             QStringLiteral("Невозможно открыть базу данных : %1\nФайл не найден.").arg(path));
    QVERIFY(!QFile::exists(path)); // not created as a side effect
}

void TestCatalogueOpen::readOnlyFolder()
{
    TempCatalogue catalogue;
    QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                  | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(catalogue.folder(), readOnly));
    struct Restore {
        QString folder;
        ~Restore()
        {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    } restore{catalogue.folder()};
    {
        QFile probe(catalogue.folder() + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("this user may write into read-only folders (running as root)");
        }
    }
    const QString message = openError(catalogue.path());
    QVERIFY2(message.startsWith(QStringLiteral("Невозможно открыть базу данных : ")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Нет доступа на запись")), qPrintable(message));
}

void TestCatalogueOpen::lockedByAnotherConnection()
{
    TempCatalogue catalogue;
    const QString name = CatalogueConnection::uniqueName();
    QSqlDatabase other = CatalogueConnection::open(catalogue.path(), name);
    {
        QSqlQuery lock(other);
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    }
    const QString message = openError(catalogue.path(), 100);
    QVERIFY2(message.startsWith(QStringLiteral("Невозможно открыть базу данных : ")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("База данных занята другой программой.")),
             qPrintable(message));

    // Once the other program lets go, the catalogue opens.
    QVERIFY(other.rollback());
    QCOMPARE(openError(catalogue.path()), QString());
    other = QSqlDatabase();
    CatalogueConnection::close(name);
}

void TestCatalogueOpen::modulesUseSeparateConnections()
{
    TempCatalogue catalogue;
    ScriptedDialogs dialogs;
    auto first = std::make_unique<TDBModule>(catalogue.path(), dialogs);
    TDBModule second(catalogue.path(), dialogs);
    QVERIFY(first->IdentConnect().connectionName() != second.IdentConnect().connectionName());
    first->InsertTheme(QStringLiteral("Т"), QString());
    first.reset();
    second.ThemeTable.requery();
    QCOMPARE(second.ThemeTable.recordCount(), 1);
}

QTEST_GUILESS_MAIN(TestCatalogueOpen)
#include "test_catalogueopen.moc"
