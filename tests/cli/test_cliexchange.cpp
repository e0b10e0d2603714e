// velmarident export-type, import-type and init-db --example, run as a user
// runs them: exit codes, messages, and what ends up in the catalogue. Every
// case runs on a catalogue file and on a catalogue on a PostgreSQL server.
#include "catalogueconnection.h"
#include "fullfilesystem.h"
#include "locatedcatalogue.h"
#include "scripteddialogs.h"
#include "serveraddress.h"
#include "storeconnection.h"
#include "tdbmodule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

// Outcome of one run of the tool; exitCode stays at -1 when the process did not finish within the
// wait, so a test that compares it with 0, 1 or 2 fails instead of hanging.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the executable whose path is compiled in as VELMARIDENT_EXE and waits at most 60 seconds
// for it. On a timeout the Run comes back with exit code -1 and empty output; importRefused relies
// on this to tell a tool stuck on a FIFO from one that refused it. Both streams are read only
// after the process has ended and are decoded as UTF-8.
Run velmarident(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(VELMARIDENT_EXE), arguments);
    Run run;
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A plain connection to a catalogue: SQLite's own to a file (nothing of the
// program's opening touches it), the program's to a server.
class PlainConnection
{
public:
    // The connection is registered under a name unique to this object, so several PlainConnections
    // and the program's own connections can exist side by side. Nothing here reports a failure to
    // open; queries on such a connection fail, and rows() then returns an empty list.
    explicit PlainConnection(const QString &location)
        : m_name(CatalogueConnection::uniqueName())
    {
        if (ServerAddress::isServer(location)) {
            CatalogueConnection::open(location, m_name);
            return;
        }
        // For a file, a bare QSQLITE connection is used, so checking a file catalogue never runs
        // through the program's own opening code.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(location);
        db.open();
    }
    // Queries made on db() must be gone before this runs. rows() and execute() declare their query
    // after the connection, so the query is destroyed first.
    ~PlainConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Passing false means a closed connection is not opened again here.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// Rows of a query on a catalogue, columns joined by "|".
QStringList rows(const QString &location, const QString &sql)
{
    // Each call opens and closes its own connection, so it sees only what the tool has committed.
    // A failing query gives the same empty list as a query with no rows. For example, "SELECT
    // Name, GostTheme" on the example gives rows such as "Дизельное топливо|1".
    QStringList result;
    PlainConnection connection(location);
    QSqlQuery query(connection.db());
    if (query.exec(sql)) {
        while (query.next()) {
            QStringList columns;
            for (int i = 0; i < query.record().count(); ++i)
                columns << query.value(i).toString();
            result << columns.join(QLatin1Char('|'));
        }
    }
    return result;
}

// Runs statements on a catalogue as another program would; empty when they
// ran, else the driver's message.
QString execute(const QString &location, const QStringList &statements)
{
    // Statements run in order on one connection. The first failure stops the rest and returns that
    // statement with the driver's text; statements before it stay applied.
    PlainConnection connection(location);
    QSqlQuery query(connection.db());
    for (const QString &sql : statements) {
        if (!query.exec(sql))
            return sql + QStringLiteral(": ") + query.lastError().text();
    }
    return QString();
}

} // namespace

// Every test runs once for each catalogue location added in initTestCase_data. init gives each
// test its own filled copy of the example catalogue in m_example. Files a test writes into m_dir
// outlive that test and stay for the whole run, so different tests use different file names.
class TestCliExchange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();

    void exampleCatalogue();
    void exportAndImport();
    void usageErrors_data();
    void usageErrors();
    void badInput();
    void importRefused_data();
    void importRefused();
    void exportToAFullDisk();
    void exportRefusesItsInputs_data();
    void exportRefusesItsInputs();
    void importCountsWhatItCreated();
    void importNameTaken_data();
    void importNameTaken();
    void typesListed();

private:
    QTemporaryDir m_dir;
    // Paths under m_dir, which is shared by all tests and all locations.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Decided from the copy's own location string, not from m_location.
    bool onServer() const { return ServerAddress::isServer(m_example); }

    // Replaced in init, so no test sees another test's changes to the example.
    std::unique_ptr<LocatedCatalogue> m_exampleCatalogue;
    QString m_location; // "file" or "server"
    QString m_example;  // the case's own copy of the example catalogue
};

void TestCliExchange::initTestCase_data()
{
    // Adds the global "location" column that init fetches; the rows and their names come from
    // LocatedCatalogue.
    LocatedCatalogue::addLocations();
}

void TestCliExchange::initTestCase()
{
    // The example catalogue is built once by the tool's own init-db --example. NoFile is passed
    // because init-db refuses a path that already holds a file (exit code 2, as exampleCatalogue
    // checks).
    LocatedCatalogue::fill(
        [](const QString &file) {
            const Run run =
                velmarident({QStringLiteral("init-db"), file, QStringLiteral("--example")});
            // A failed check returns from the lambda and is recorded against initTestCase.
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        },
        LocatedCatalogue::Start::NoFile);
}

void TestCliExchange::init()
{
    QFETCH_GLOBAL(QString, location);
    // A location that cannot be used here, such as a server that is not reachable, skips the test
    // with LocatedCatalogue's reason.
    if (const QString reason = LocatedCatalogue::unavailable(location); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_location = location;
    // Content::Filled asks for the example's content; tests that need an empty catalogue build
    // their own LocatedCatalogue from m_location.
    m_exampleCatalogue =
        std::make_unique<LocatedCatalogue>(location, LocatedCatalogue::Content::Filled);
    m_example = m_exampleCatalogue->path();
}

void TestCliExchange::exampleCatalogue()
{
    if (onServer())
        QSKIP("init-db --example on a server is tested by test_cliserver");
    // A new path under m_dir, so init-db starts where no file exists.
    const QString db = path(QStringLiteral("example.db"));
    const Run run = velmarident({QStringLiteral("init-db"), db, QStringLiteral("--example")});
    QCOMPARE(run.exitCode, 0);
    // The delivered types are standard types, the laboratory's type a user type.
    QCOMPARE(
        rows(db, QStringLiteral("SELECT Name, GostTheme FROM Themes ORDER BY Theme")),
        (QStringList{"Газы углеводородные сжиженные топливные|0",
                     "Газы углеводородные сжиженные для автомобильного транспорта|0",
                     "Газ горючий природный|0", "Бензины автомобильные|0", "Дизельное топливо|1"}));
    // The example holds ten grades in all; typesListed counts the same ten in the --grades
    // listing.
    QCOMPARE(rows(db, QStringLiteral("SELECT COUNT(*) FROM Mixs")), QStringList{"10"});
    // Exactly one ratio row, between components C10 and C11.
    QCOMPARE(rows(db, QStringLiteral("SELECT Name1, Name2, MinConc, MaxConc FROM DivideFull")),
             QStringList{"C10|C11|0.4|1.1"});

    // An existing file is never replaced.
    const QByteArray before = [&] {
        QFile f(db);
        // If the file cannot be read, the bytes stay empty and the comparison below still catches
        // any change.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const Run again = velmarident({QStringLiteral("init-db"), db, QStringLiteral("--example")});
    // Exit code 2 is a refusal. The bytes must come back unchanged, so the file was neither
    // truncated nor rewritten.
    QCOMPARE(again.exitCode, 2);
    QFile f(db);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TestCliExchange::exportAndImport()
{
    // Works on the test's own copy because it imports into it.
    const QString db = m_example;
    const QString xml = path(QStringLiteral("lpg.xml"));
    // The type name is found also in other letter case.
    const Run exported = velmarident(
        {QStringLiteral("--db"), db, QStringLiteral("export-type"), QStringLiteral("--type"),
         QStringLiteral("ГАЗЫ углеводородные сжиженные топливные"), xml});
    // The type is looked up without regard to letter case. The file, however, carries the name as
    // stored in the catalogue, as the next checks show.
    QCOMPARE(exported.exitCode, 0);
    QFile file(xml);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QVERIFY(data.startsWith("<USER><Theme><Name>Газы углеводородные сжиженные топливные</Name>"));
    // The whole exchange file is a single line with no newline anywhere.
    QVERIFY(!data.contains('\n'));

    // The file's type has the name of a type of the catalogue: refused.
    const Run taken = velmarident({QStringLiteral("import-type"), xml, QStringLiteral("--db"), db});
    // Without --name or --replace, a clash with an existing type's name is refused with exit code
    // 2.
    QCOMPARE(taken.exitCode, 2);
    QVERIFY2(taken.err.contains(QStringLiteral("is already in the catalogue")),
             qPrintable(taken.err));
    // --db is accepted after the command (as at the run before) and also before it, as here.
    const Run copied = velmarident({QStringLiteral("--db"), db, QStringLiteral("import-type"), xml,
                                    QStringLiteral("--name"), QStringLiteral("СУГ лаборатории")});
    QVERIFY2(copied.exitCode == 0, qPrintable(copied.err));
    // The example's types have keys 1 to 5, so Theme > 5 picks the new one. It comes in with
    // GostTheme 1, a user type, although its source was a standard type (GostTheme 0).
    QCOMPARE(rows(db, QStringLiteral("SELECT Name, GostTheme FROM Themes WHERE Theme > 5")),
             (QStringList{"СУГ лаборатории|1"}));
    // All three grades of the exported type are copied under the new name.
    QCOMPARE(rows(db, QStringLiteral("SELECT COUNT(*) FROM Mixs m JOIN Themes t ON "
                                     "t.Theme = m.Theme WHERE t.Name = 'СУГ лаборатории'")),
             QStringList{"3"});
}

void TestCliExchange::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Each message is the first line of stderr after the "velmarident: " prefix.
    QTest::newRow("export without --type")
        << QStringList{"export-type", "x.xml"} << "export-type needs --type NAME";
    QTest::newRow("export without file")
        << QStringList{"export-type", "--type", "A"} << "export-type needs FILE.xml";
    QTest::newRow("import without file")
        << QStringList{"import-type"} << "import-type needs FILE.xml";
    QTest::newRow("import, two files")
        << QStringList{"import-type", "a.xml", "b.xml"} << "too many arguments: b.xml";
    QTest::newRow("import, --name without value")
        << QStringList{"import-type", "a.xml", "--name"} << "option --name needs a value";
    QTest::newRow("import, unknown option")
        << QStringList{"import-type", "a.xml", "--copy"} << "unknown option --copy";
    QTest::newRow("init-db without path") << QStringList{"init-db"} << "init-db needs PATH";
}

void TestCliExchange::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // --db comes first, so each failure is about the command's own arguments.
    const Run run = velmarident(QStringList{"--db", m_example} + arguments);
    // Usage errors end with exit code 1; refused input and failed work end with 2, as the later
    // tests check.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("velmarident: ") + message + QLatin1Char('\n')),
             qPrintable(run.err));
    // One line, then where to read more.
    QCOMPARE(run.err.count(QLatin1Char('\n')), 2);
    // The second line points to the help for more.
    QVERIFY(run.err.contains(QStringLiteral("velmarident: see velmarident ")));
}

void TestCliExchange::badInput()
{
    // A catalogue at the test's location with no types; the count below starts at 0.
    const LocatedCatalogue empty(m_location);
    const QString db = empty.path();

    const QString broken = path(QStringLiteral("broken.xml"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The Mix element is never closed, and the mismatch falls on the second line. The error must
    // therefore name the file and "строка 2".
    file.write("<USER><Theme><Name>A</Name>\n<Mix><Name>M</Name></Theme></USER>");
    file.close();
    const Run parse =
        velmarident({QStringLiteral("--db"), db, QStringLiteral("import-type"), broken});
    QCOMPARE(parse.exitCode, 2);
    QVERIFY2(parse.err.contains(broken) && parse.err.contains(QStringLiteral("строка 2")),
             qPrintable(parse.err));
    // A file that fails to parse leaves the catalogue without any type.
    QCOMPARE(rows(db, QStringLiteral("SELECT COUNT(*) FROM Themes")), QStringList{"0"});

    const Run missing = velmarident({QStringLiteral("--db"), db, QStringLiteral("import-type"),
                                     path(QStringLiteral("no.xml"))});
    // A missing input file is refused with exit code 2, and the message names its path.
    QCOMPARE(missing.exitCode, 2);
    QVERIFY2(missing.err.contains(path(QStringLiteral("no.xml"))), qPrintable(missing.err));

    const Run unknown = velmarident({QStringLiteral("--db"), db, QStringLiteral("export-type"),
                                     QStringLiteral("--type"), QStringLiteral("Нет такого"),
                                     path(QStringLiteral("out.xml"))});
    // An unknown type is refused before any output file is made; out.xml must not exist
    // afterwards.
    QCOMPARE(unknown.exitCode, 2);
    QVERIFY2(unknown.err.startsWith(QStringLiteral("velmarident: no type named \"Нет такого\"")),
             qPrintable(unknown.err));
    QVERIFY(!QFile::exists(path(QStringLiteral("out.xml"))));

    const Run noCatalogue = velmarident({QStringLiteral("--db"), path(QStringLiteral("nowhere.db")),
                                         QStringLiteral("import-type"), broken});
    // A --db path with no catalogue behind it also ends with exit code 2.
    QCOMPARE(noCatalogue.exitCode, 2);
}

void TestCliExchange::importRefused_data()
{
    // kind picks what importRefused puts at the input path. For "/dev/zero" the kind itself is the
    // path; "file" writes the content column into a regular file.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    // A FIFO that no process writes to blocks a reader that opens it; the tool must refuse it
    // without opening it for reading.
    QTest::newRow("FIFO without a writer") << "fifo" << QByteArray() << "Это именованный канал";
    QTest::newRow("/dev/zero") << "/dev/zero" << QByteArray() << "Это устройство, а не файл.";
    QTest::newRow("folder") << "folder" << QByteArray() << "Это папка, а не файл.";
    // A well-formed XML file with a document type declaration is refused for that declaration
    // alone.
    QTest::newRow("font configuration")
        << "file"
        << QByteArray(
               "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">"
               "\n<fontconfig><dir>/usr/share/fonts</dir></fontconfig>\n")
        << "объявление типа документа";
    QTest::newRow("foreign root") << "file"
                                  << QByteArray("<config><Theme><Name>A</Name></Theme></config>")
                                  << "корневой элемент <config>, а ожидался <USER>";
    QTest::newRow("no type") << "file" << QByteArray("<USER/>") << "в файле нет ни одного типа";
}

// Nothing that is not an exchange file is imported, and nothing waits on it.
void TestCliExchange::importRefused()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const LocatedCatalogue empty(m_location);
    const QString db = empty.path();
    QTemporaryDir dir;
    // Stays equal to kind for "/dev/zero", so the device path is passed as it is.
    QString input = kind;
    if (kind == QLatin1String("fifo")) {
        input = dir.filePath(QStringLiteral("types.xml"));
        // Created with mode 0600, and no writer ever opens it.
        QCOMPARE(::mkfifo(QFile::encodeName(input).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        input = dir.path();
    } else if (kind == QLatin1String("file")) {
        input = dir.filePath(QStringLiteral("types.xml"));
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // A tool that waited on the FIFO would not finish: the helper gives it up
    // and the exit code is not 2.
    const Run run = velmarident({QStringLiteral("--db"), db, QStringLiteral("import-type"), input});
    // Exit code 2 also proves the tool returned: a timeout in velmarident() would give -1.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(input) && run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    // No type is created from any refused input.
    QCOMPARE(rows(db, QStringLiteral("SELECT COUNT(*) FROM Themes")), QStringList{"0"});
}

// A full disk: the export fails with the file's name and the reason, and the
// earlier file is left exactly as it was.
void TestCliExchange::exportToAFullDisk()
{
    // One type with 2000 components, large enough that its export is expected not to fit in the 64
    // KiB space below.
    const LocatedCatalogue empty(m_location);
    const QString db = empty.path();
    {
        ScriptedDialogs dialogs;
        TDBModule module(db);
        // All 2001 inserts go into one transaction that must commit. The module goes out of scope
        // at the end of the block, before the tool opens the catalogue.
        QSqlDatabase connection = moduleConnection(module);
        QVERIFY(connection.transaction());
        const int theme = module.InsertTheme(QStringLiteral("Большой"), {});
        const int mix = module.InsertMix(QStringLiteral("Сорт"), {}, theme);
        for (int i = 0; i < 2000; ++i)
            module.InsertComponent(mix, 1.25, 2.5, QStringLiteral("Компонент %1").arg(i),
                                   QStringLiteral("Стандартное имя %1").arg(i), false, false);
        QVERIFY(connection.commit());
    }
    // A 64 KiB space; where neither way of setting it up works, the test is skipped rather than
    // failed.
    FullFileSystem disk(64 * 1024);
    if (!disk.usable())
        QSKIP("neither a tmpfs nor a file size limit can be set up here");
    const QString xml = disk.folder() + QStringLiteral("/types.xml");
    // An earlier exchange file with known bytes, written before the limit is engaged so it fits.
    const QByteArray old = "<USER><Theme><Name>прежний</Name></Theme></USER>";
    {
        QFile file(xml);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), old.size());
    }
    // From here on, writes in the folder hit the limit.
    disk.engage();
    const Run run = velmarident({QStringLiteral("--db"), db, QStringLiteral("export-type"),
                                 QStringLiteral("--type"), QStringLiteral("Большой"), xml});
    QCOMPARE(run.exitCode, 2);
    // The message names the file in quotes and then gives the reason.
    QVERIFY2(run.err.startsWith(
                 QStringLiteral("velmarident: Невозможно записать файл \"%1\": ").arg(xml)),
             qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QFile file(xml);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The earlier content is kept byte for byte.
    QCOMPARE(file.readAll(), old);
    // No other file, such as a partly written one, is left next to it.
    QCOMPARE(QDir(disk.folder()).entryList(QDir::Files), QStringList{"types.xml"});
}

void TestCliExchange::exportRefusesItsInputs_data()
{
    // target picks what occupies the output path before the export: the catalogue itself, a
    // symbolic link to it, a FIFO, or a folder.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    QTest::newRow("the catalogue") << "DB"
                                   << "это входной файл команды (каталог";
    QTest::newRow("the catalogue through a link") << "LINK"
                                                  << "это входной файл команды";
    QTest::newRow("FIFO") << "FIFO"
                          << "Это именованный канал (FIFO), а не файл.";
    QTest::newRow("folder") << "FOLDER"
                            << "Это папка, а не файл.";
}

// The exchange file never takes the place of the catalogue it comes from, nor
// of anything that is not a regular file; nothing waits on a FIFO.
void TestCliExchange::exportRefusesItsInputs()
{
    QFETCH(QString, target);
    QFETCH(QString, message);
    // Only the FIFO and folder rows run on a server.
    if (onServer() && (target == QLatin1String("DB") || target == QLatin1String("LINK")))
        QSKIP("a catalogue on a server has no file an output could take the place of");
    QTemporaryDir dir;
    // A file catalogue in the folder of the output, so the two can meet.
    QString db = m_example;
    // A file catalogue is copied into dir, so that DB and LINK can point the output at it. On a
    // server, db stays m_example.
    if (!onServer()) {
        db = dir.filePath(QStringLiteral("own.db"));
        QVERIFY(QFile::copy(m_example, db));
    }
    QString output = dir.filePath(QStringLiteral("out"));
    // DB: the output path is the catalogue's own path.
    if (target == QLatin1String("DB"))
        output = db;
    else if (target == QLatin1String("LINK"))
        QVERIFY(QFile::link(db, output));
    else if (target == QLatin1String("FIFO"))
        QCOMPARE(::mkfifo(QFile::encodeName(output).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkpath(output));
    // The export runs on the example's user type.
    const Run run =
        velmarident({QStringLiteral("--db"), db, QStringLiteral("export-type"),
                     QStringLiteral("--type"), QStringLiteral("Дизельное топливо"), output});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith(
                 QStringLiteral("velmarident: Невозможно записать файл \"%1\": ").arg(output)),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    // The catalogue is whole, and the target is what it was.
    QCOMPARE(rows(db, QStringLiteral("SELECT COUNT(*) FROM Themes")), QStringList{"5"});
    const QFileInfo info(output);
    QCOMPARE(info.isDir(), target == QLatin1String("FOLDER"));
    QCOMPARE(info.isSymLink(), target == QLatin1String("LINK"));
    // Counts every entry in dir. For a file catalogue that is own.db, plus the output entry unless
    // the output is own.db itself. For example: FOLDER on a file catalogue gives 2, DB gives 1,
    // and FIFO on a server gives 1.
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::Files | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot)
                 .size(),
             (onServer() ? 0 : 1) + (target == QLatin1String("DB") ? 0 : 1));
}

// The count is what this import created, also when another program's new
// type lands in the same moment (here a trigger adds one with each insert of
// the imported type).
void TestCliExchange::importCountsWhatItCreated()
{
    QTemporaryDir dir;
    const QString db = m_example;
    const QString xml = dir.filePath(QStringLiteral("diesel.xml"));
    // The export is made before the trigger exists, so the file holds only the example's type.
    QCOMPARE(velmarident({QStringLiteral("--db"), db, QStringLiteral("export-type"),
                          QStringLiteral("--type"), QStringLiteral("Дизельное топливо"), xml})
                 .exitCode,
             0);
    // Both forms add a type named 'Чужой' right after a row named 'Копия' is inserted into Themes.
    // PostgreSQL needs a trigger function and a row trigger; SQLite takes the body inline.
    const QString trigger =
        onServer()
            ? execute(db, {QStringLiteral("CREATE FUNCTION OtherProgram() RETURNS trigger "
                                          "LANGUAGE plpgsql AS $$ BEGIN "
                                          "INSERT INTO Themes (Name, Comment, GostTheme) "
                                          "VALUES ('Чужой', '', 1); RETURN NULL; END $$"),
                           QStringLiteral("CREATE TRIGGER OtherProgram AFTER INSERT ON Themes "
                                          "FOR EACH ROW WHEN (NEW.Name = 'Копия') "
                                          "EXECUTE FUNCTION OtherProgram()")})
            : execute(
                db,
                {QStringLiteral(
                    "CREATE TRIGGER OtherProgram AFTER INSERT ON Themes WHEN NEW.Name = 'Копия' "
                    "BEGIN INSERT INTO Themes (Name, Comment, GostTheme) "
                    "VALUES ('Чужой', '', 1); END")});
    // An empty string means every statement ran.
    QVERIFY2(trigger.isEmpty(), qPrintable(trigger));

    const Run run = velmarident({QStringLiteral("--db"), db, QStringLiteral("import-type"), xml,
                                 QStringLiteral("--name"), QStringLiteral("Копия")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The count is 1, although two types are new after the run.
    QCOMPARE(run.out, QStringLiteral("imported 1 type(s) from %1\n").arg(xml));
    // Both are there: the imported type first, then the one the trigger added.
    QCOMPARE(rows(db, QStringLiteral("SELECT Name FROM Themes WHERE Theme > 5 ORDER BY Theme")),
             (QStringList{"Копия", "Чужой"}));
}

void TestCliExchange::importNameTaken_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QStringList>("types");
    // The query in importNameTaken shows names only from key 5 up. Keys 1 to 4 appear bare, and 5
    // is the example's user type.
    const QStringList five{"1", "2", "3", "4", "5|Дизельное топливо"};
    // A clash with a user type is refused and names --replace as the way out.
    QTest::newRow("a user type's name")
        << QStringList{"diesel.xml"} << 2
        << "a type named \"Дизельное топливо\" is already in the catalogue; --replace replaces it"
        << false << five;
    // The name given by --name is trimmed and matched without regard to letter case. The message
    // quotes it as given, without the leading space.
    QTest::newRow("in other letter case, through --name")
        << QStringList{"diesel.xml", "--name", " дизельное ТОПЛИВО"} << 2
        << "a type named \"дизельное ТОПЛИВО\" is already" << false << five;
    // Replacing a user type keeps its key 5, so the list of types is unchanged.
    QTest::newRow("--replace of the user type")
        << QStringList{"diesel.xml", "--replace"} << 0 << "imported 1 type(s) from" << true << five;
    // gas.xml holds a standard type, and a standard type is never replaced.
    QTest::newRow("--replace of a standard type")
        << QStringList{"gas.xml", "--replace"} << 2
        << "\"Газ горючий природный\" is a standard type, which is never replaced" << false << five;
    // The same refusal applies when --name points --replace at a standard type.
    QTest::newRow("--replace through --name of a standard type")
        << QStringList{"diesel.xml", "--name", "Газ горючий природный", "--replace"} << 2
        << "is a standard type" << false << five;
    // A free name creates a new type under the next key, 6.
    QTest::newRow("--name of a free name")
        << QStringList{"diesel.xml", "--name", "Дизель 2"} << 0 << "imported 1 type(s)" << false
        << five + QStringList{"6|Дизель 2"};
    // --replace with a name that no type has creates a type, just as without it.
    QTest::newRow("--replace of a free name creates")
        << QStringList{"diesel.xml", "--name", "Дизель 2", "--replace"} << 0 << "imported 1 type(s)"
        << false << five + QStringList{"6|Дизель 2"};
}

void TestCliExchange::importNameTaken()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(bool, replaced);
    QFETCH(QStringList, types);
    QTemporaryDir dir;
    const QString db = m_example;
    // Both files are exported before the edit below, so they hold the example's original grades.
    for (const auto &[type, file] : {std::pair{"Дизельное топливо", "diesel.xml"},
                                     std::pair{"Газ горючий природный", "gas.xml"}})
        QCOMPARE(velmarident({QStringLiteral("--db"), db, QStringLiteral("export-type"),
                              QStringLiteral("--type"), QString::fromUtf8(type),
                              dir.filePath(QString::fromUtf8(file))})
                     .exitCode,
                 0);
    // Grades of type 5, the user type, in key order.
    const QString grades = QStringLiteral("SELECT Name FROM Mixs WHERE Theme=5 ORDER BY Mix");
    const QStringList exported = rows(db, grades);
    QVERIFY(!exported.isEmpty());
    // The catalogue's type changed since the export: one grade more, one renamed.
    const QString edit = execute(
        db, {QStringLiteral("UPDATE Mixs SET Name='старое' WHERE Mix=(SELECT MIN(Mix) FROM Mixs "
                            "WHERE Theme=5)"),
             QStringLiteral("INSERT INTO Mixs (Name, Theme) VALUES ('лишний', 5)")});
    QVERIFY2(edit.isEmpty(), qPrintable(edit));
    const QStringList edited = rows(db, grades);
    // Type 3 is the standard type in gas.xml. Its grade count must stay the same in every row,
    // refused replaces included.
    const QStringList gasBefore =
        rows(db, QStringLiteral("SELECT COUNT(*) FROM Mixs WHERE Theme=3"));

    QStringList arguments{QStringLiteral("--db"), db, QStringLiteral("import-type")};
    for (const QString &arg : args)
        arguments << (arg.endsWith(QLatin1String(".xml")) ? dir.filePath(arg) : arg);
    const Run run = velmarident(arguments);
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
    // Success messages go to stdout and refusals to stderr, so both are searched.
    QVERIFY2((run.out + run.err).contains(said), qPrintable(run.out + run.err));
    // A replace is reported at the end of the success line.
    if (replaced)
        QVERIFY2(run.out.endsWith(QStringLiteral("(1 replaced)\n")), qPrintable(run.out));
    // In place: same key, the file's grades; otherwise the type as it was.
    QCOMPARE(rows(db, grades), replaced ? exported : edited);
    QCOMPARE(rows(db, QStringLiteral("SELECT COUNT(*) FROM Mixs WHERE Theme=3")), gasBefore);
    // Yields "1" to "4" for keys below 5 and "key|name" from 5 on, for example "6|Дизель 2" after
    // a new import.
    QCOMPARE(rows(db, QStringLiteral("SELECT Theme || CASE WHEN Theme >= 5 THEN '|' || Name "
                                     "ELSE '' END FROM Themes ORDER BY Theme")),
             types);
    // No grade, component or ratio is left without its owner.
    QCOMPARE(rows(db, QStringLiteral("SELECT (SELECT COUNT(*) FROM Mixs WHERE Theme NOT IN "
                                     "(SELECT Theme FROM Themes)) + (SELECT COUNT(*) FROM "
                                     "Components WHERE Mix NOT IN (SELECT Mix FROM Mixs)) + "
                                     "(SELECT COUNT(*) FROM Divides WHERE Mix NOT IN "
                                     "(SELECT Mix FROM Mixs))")),
             QStringList{"0"});
}

void TestCliExchange::typesListed()
{
    // One row a type, "name|GostTheme|grade count", in key order; the tool's listings are checked
    // against it.
    const QString db = m_example;
    const QStringList expected =
        rows(db, QStringLiteral("SELECT t.Name, t.GostTheme, (SELECT COUNT(*) FROM Mixs m WHERE "
                                "m.Theme = t.Theme) FROM Themes t ORDER BY t.Theme"));

    // --json writes one JSON object a line, one line for each type.
    const Run json = velmarident({QStringLiteral("--db"), db, QStringLiteral("types"),
                                  QStringLiteral("--json"), QStringLiteral("--grades")});
    QCOMPARE(json.exitCode, 0);
    const QStringList lines = json.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QJsonObject type = QJsonDocument::fromJson(lines[i].toUtf8()).object();
        // Each object carries schema 1.
        QCOMPARE(type.value("schema").toInt(), 1);
        // "user" must agree with GostTheme (true where it is 1), and "grade_count" with the number
        // of grades in the catalogue.
        QCOMPARE(
            QStringList({type.value("name").toString(), type.value("user").toBool() ? "1" : "0",
                         QString::number(type.value("grade_count").toInt())})
                .join(QLatin1Char('|')),
            expected[i]);
        const QJsonArray grades = type.value("grades").toArray();
        QCOMPARE(grades.size(), type.value("grade_count").toInt());
        QStringList names;
        for (qsizetype g = 0; g < grades.size(); ++g) {
            // Grades are numbered from 1, in the order of their keys.
            QCOMPARE(grades[g].toObject().value("number").toInt(), g + 1);
            names << grades[g].toObject().value("name").toString();
        }
        QCOMPARE(names, rows(db, QStringLiteral("SELECT m.Name FROM Mixs m JOIN Themes t ON "
                                                "t.Theme = m.Theme WHERE t.Name = '%1' "
                                                "ORDER BY m.Mix")
                                     .arg(type.value("name").toString())));
    }

    // Text: one line a type, its grades below it only when asked for.
    const Run text = velmarident({QStringLiteral("--db"), db, QStringLiteral("types")});
    // The text form has one line a type when --grades is not given.
    QCOMPARE(text.exitCode, 0);
    const QStringList textLines = text.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(textLines.size(), expected.size());
    // A standard type shows "standard" and a user type "user", then the grade count, with "grade"
    // or "grades".
    QVERIFY2(textLines.first().contains(QRegularExpression(QStringLiteral(
                 "^Газы углеводородные сжиженные топливные +standard +\\d+ grades?$"))),
             qPrintable(textLines.first()));
    QVERIFY2(textLines.last().contains(
                 QRegularExpression(QStringLiteral("^Дизельное топливо +user +\\d+ grades?$"))),
             qPrintable(textLines.last()));
    // The kinds in one column.
    QCOMPARE(textLines.first().indexOf(QStringLiteral("standard")),
             textLines.last().indexOf(QStringLiteral("user")));
    // With --grades, each grade sits on its own line indented by two spaces.
    const Run withGrades = velmarident(
        {QStringLiteral("--db"), db, QStringLiteral("types"), QStringLiteral("--grades")});
    QCOMPARE(withGrades.out.count(QStringLiteral("\n  ")), 10); // the ten grades of the example

    const Run wrong =
        velmarident({QStringLiteral("--db"), db, QStringLiteral("types"), QStringLiteral("x")});
    // An extra argument to types is a usage error: exit code 1 and exactly these two lines.
    QCOMPARE(wrong.exitCode, 1);
    QCOMPARE(
        wrong.err,
        QStringLiteral(
            "velmarident: too many arguments: x\nvelmarident: see velmarident types --help\n"));
}

QTEST_GUILESS_MAIN(TestCliExchange)
#include "test_cliexchange.moc"
