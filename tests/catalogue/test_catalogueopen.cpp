// Creating a catalogue and opening one that cannot be used: each failure is a
// CatalogueError with the file and the reason, never a crash, and nothing is
// changed on disk.
#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "catalogueschema.h"
#include "moduletables.h"
#include "refusededits.h"
#include "scripteddialogs.h"
#include "sqlstatement.h"
#include "storeconnection.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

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
    void notAFile_data();
    void notAFile();
    void readOnlyCatalogue_data();
    void readOnlyCatalogue();
    void writerWaitsReaderDoesNot();
    void modulesUseSeparateConnections();

private:
    static QString openError(const QString &path, int busyTimeoutMs = 200);
};

QString TestCatalogueOpen::openError(const QString &path, int busyTimeoutMs)
{
    ScriptedDialogs dialogs;
    try {
        TDBModule module(path, nullptr, busyTimeoutMs);
    } catch (const CatalogueError &error) {
        return error.message();
    }
    return QString();
}

void TestCatalogueOpen::newCatalogueIsEmptyAndUsable()
{
    TempCatalogue catalogue;
    ScriptedDialogs dialogs;
    TDBModule module(catalogue.path());
    showRefusedEdits(module, dialogs);
    QVERIFY(ThemeTable(module).isActive());
    QVERIFY(ThemeTable(module).isEmpty());
    QVERIFY(MixTable(module).isEmpty());
    QCOMPARE(MixTable(module).param(QStringLiteral("Theme")).toInt(), -1);
    QCOMPARE(ComponentTable(module).param(QStringLiteral("Mix")).toInt(), -1);
    QVERIFY(DivideTable(module).isActive());
    QCOMPARE(module.OldMix(), 0);
    QVERIFY(!module.AllowScrollEvent());
    QVERIFY(!module.AllowReadOnlyManage());

    QSqlQuery query(moduleConnection(module));
    QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("delete"));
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

void TestCatalogueOpen::notAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder") << "folder"
                            << "Это папка, а не файл.";
    QTest::newRow("FIFO") << "fifo"
                          << "Это именованный канал (FIFO), а не файл.";
    QTest::newRow("device") << "/dev/null"
                            << "Это устройство, а не файл.";
}

// The message says what the path really is, and nothing waits on a FIFO.
void TestCatalogueOpen::notAFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString path = kind;
    if (kind == QLatin1String("folder")) {
        path = dir.filePath(QStringLiteral("velmarbase2.db"));
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("fifo")) {
        path = dir.filePath(QStringLiteral("velmarbase2.db"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    QCOMPARE(openError(path),
             QStringLiteral("Невозможно открыть базу данных : %1\n%2").arg(path, reason));
}

void TestCatalogueOpen::readOnlyCatalogue_data()
{
    QTest::addColumn<bool>("folderReadOnly");
    QTest::addColumn<bool>("fileReadOnly");
    QTest::addColumn<bool>("inUse");
    QTest::addColumn<QString>("missing"); // the right named; %1 the file, %2 the folder
    const QString folder = QStringLiteral("Нет права записи в папку %2 (в ней на время каждого "
                                          "изменения создаётся журнал каталога).");
    const QString file = QStringLiteral("Нет права записи в файл %1.");
    QTest::newRow("read-only folder") << true << false << false << folder;
    QTest::newRow("read-only file in a writable folder") << false << true << false << file;
    QTest::newRow("read-only file and folder") << true << true << false << file;
    // The owner's connection, opened before, still writes the file.
    QTest::newRow("read-only file, catalogue in use by its owner") << false << true << true << file;
}

// A catalogue this user may not change (a read-only share) is read as usual;
// an edit is refused at once with the file's name, and no side file is left
// behind. Runs as an unprivileged user: root may write anywhere.
void TestCatalogueOpen::readOnlyCatalogue()
{
    QFETCH(bool, folderReadOnly);
    QFETCH(bool, fileReadOnly);
    QFETCH(bool, inUse);
    QFETCH(QString, missing);
    TempCatalogue catalogue;
    const QString path = catalogue.path();
    ScriptedDialogs ownerDialogs;
    auto owner = std::make_unique<TDBModule>(path);
    showRefusedEdits(*owner, ownerDialogs);
    owner->InsertTheme(QStringLiteral("Т"), QString());
    if (!inUse)
        owner.reset();

    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    struct Restore {
        QString folder, file;
        ~Restore()
        {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        }
    } restore{catalogue.folder(), path};
    if (folderReadOnly)
        QVERIFY(QFile::setPermissions(catalogue.folder(), readOnly));
    if (fileReadOnly)
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    {
        QFile probe(folderReadOnly ? catalogue.folder() + QStringLiteral("/probe") : path);
        if (probe.open(QIODevice::Append)) {
            if (folderReadOnly)
                probe.remove();
            QSKIP("this user may write into read-only files and folders (running as root)");
        }
    }
    const QDir::Filters files = QDir::Files | QDir::Hidden;
    const QStringList before = QDir(catalogue.folder()).entryList(files);
    const QString readOnlyText =
        QStringLiteral("Каталог %1 открыт только для чтения: изменения не сохраняются. ").arg(path)
        + QString(missing)
              .replace(QLatin1String("%1"), path)
              .replace(QLatin1String("%2"), catalogue.folder());
    {
        ScriptedDialogs dialogs;
        TDBModule module(path);
        showRefusedEdits(module, dialogs);
        QVERIFY(module.IsReadOnly());
        QCOMPARE(ThemeTable(module).recordCount(), 1);
        QCOMPARE(ThemeTable(module).asString(QStringLiteral("Name")), QStringLiteral("Т"));

        QElapsedTimer timer;
        timer.start();
        try {
            module.InsertTheme(QStringLiteral("Новый"), QString());
            QFAIL("inserted into a read-only catalogue");
        } catch (const CatalogueError &error) {
            QCOMPARE(error.message(), readOnlyText);
        }
        QVERIFY2(timer.elapsed() < 1000, "the refusal waited");

        // A grid edit is refused with the same message and shows the stored name.
        ThemeTable(module).edit();
        ThemeTable(module).setValue(QStringLiteral("Name"), QStringLiteral("Другой"));
        dialogs.expect(ScriptedDialogs::Kind::Error, readOnlyText);
        ThemeTable(module).post();
        QCOMPARE(dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{readOnlyText});
        QCOMPARE(ThemeTable(module).asString(QStringLiteral("Name")), QStringLiteral("Т"));

        if (inUse) {
            // What the owner writes meanwhile is seen at the next reading.
            owner->InsertTheme(QStringLiteral("Второй"), QString());
            ThemeTable(module).requery();
            QCOMPARE(ThemeTable(module).recordCount(), 2);
        }
    }
    QCOMPARE(QDir(catalogue.folder()).entryList(files), before);
}

// Opening takes no lock: while another program writes, the catalogue opens and
// reads at once. A writer waits for the busy timeout and then says why it gave up.
void TestCatalogueOpen::writerWaitsReaderDoesNot()
{
    TempCatalogue catalogue;
    const QString name = CatalogueConnection::uniqueName();
    QSqlDatabase other = CatalogueConnection::open(catalogue.path(), name);
    {
        QSqlQuery lock(other);
        QVERIFY(lock.exec(QStringLiteral("INSERT INTO Themes (Name) VALUES ('свой')")));
        QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(lock.exec(QStringLiteral("INSERT INTO Themes (Name) VALUES ('чужой')")));
    }
    {
        ScriptedDialogs dialogs;
        QElapsedTimer timer;
        timer.start();
        TDBModule module(catalogue.path(), nullptr, 300);
        showRefusedEdits(module, dialogs);
        // The other program's new row is not committed yet.
        QCOMPARE(ThemeTable(module).recordCount(), 1);
        QVERIFY2(timer.elapsed() < 250, "opening waited for the writer");
        QVERIFY(!module.IsReadOnly());

        timer.restart();
        try {
            module.InsertTheme(QStringLiteral("Т"), QString());
            QFAIL("written while another program holds the write lock");
        } catch (const CatalogueError &error) {
            QVERIFY2(error.message().startsWith(
                         QStringLiteral("База данных занята другой программой: её запись не "
                                        "закончилась за время ожидания, изменение не сохранено.")),
                     qPrintable(error.message()));
            QVERIFY(error.message().startsWith(CatalogueConnection::busyText()));
        }
        QVERIFY(timer.elapsed() >= 250);

        // A grid edit meanwhile is refused for that reason and undone.
        ThemeTable(module).edit();
        ThemeTable(module).setValue(QStringLiteral("Name"), QStringLiteral("новое"));
        dialogs.expect(ScriptedDialogs::Kind::Error);
        QVERIFY(!ThemeTable(module).post());
        const QStringList errors = dialogs.texts(ScriptedDialogs::Kind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(QStringLiteral("Невозможно внести значение в базу.\n")
                                           + CatalogueConnection::busyText()),
                 qPrintable(errors.first()));
        QCOMPARE(ThemeTable(module).asString(QStringLiteral("Name")), QStringLiteral("свой"));

        // Once the other program lets go, writing goes through.
        QVERIFY(other.commit());
        module.InsertTheme(QStringLiteral("Т"), QString());
        ThemeTable(module).requery();
        QCOMPARE(ThemeTable(module).recordCount(), 3);
    }
    other = QSqlDatabase();
    CatalogueConnection::close(name);
}

void TestCatalogueOpen::modulesUseSeparateConnections()
{
    TempCatalogue catalogue;
    ScriptedDialogs dialogs;
    auto first = std::make_unique<TDBModule>(catalogue.path());
    TDBModule second(catalogue.path());
    showRefusedEdits(*first, dialogs);
    showRefusedEdits(second, dialogs);
    QVERIFY(moduleConnection(*first).connectionName() != moduleConnection(second).connectionName());
    first->InsertTheme(QStringLiteral("Т"), QString());
    first.reset();
    ThemeTable(second).requery();
    QCOMPARE(ThemeTable(second).recordCount(), 1);
}

QTEST_GUILESS_MAIN(TestCatalogueOpen)
#include "test_catalogueopen.moc"
