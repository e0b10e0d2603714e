// The tool's error path: whatever kind of error a command meets, every line it
// writes to stderr starts with "velmarident: ", multi-line messages of the
// program and of the database server included, and the exit code tells wrong
// usage from unusable input. The commands run on a catalogue file and on a
// catalogue on a PostgreSQL server.
#include "chromwriter.h"
#include "locatedcatalogue.h"
#include "memorylimit.h"
#include "recordfields.h"
#include "testserver.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include <sys/stat.h>

using namespace ChromWriter;

class TestCliErrors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void everyLinePrefixed_data();
    void everyLinePrefixed();
    void fullStandardOutput_data();
    void fullStandardOutput();
    void serverNoticesPrefixed();
    void upperCaseServerAddress();
    void outOfMemory();

private:
    QString path(const QString &name) const { return dir.filePath(name); }
    QString argument(const QString &token);

    QTemporaryDir dir;
    // The case's copies of the example catalogue.
    std::vector<std::unique_ptr<LocatedCatalogue>> m_copies;
    QString m_location; // "file" or "server"
};

namespace {

const QString Diesel = QStringLiteral("Дизельное топливо");

struct Run {
    int exitCode;
    QString err;
};

Run velmarident(const QStringList &arguments, const QString &standardOutput = {},
                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!standardOutput.isEmpty())
        process.setStandardOutputFile(standardOutput);
    process.start(QStringLiteral(VELMARIDENT_EXE), arguments);
    if (!process.waitForFinished(60000))
        return {-1, QStringLiteral("did not finish")};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            QString::fromUtf8(process.readAllStandardError())};
}

ChromImage chrom()
{
    MethodImage method;
    method.addComp(QStringLiteral("Метан"), 1);
    ChromImage image;
    image.setMethod(method);
    image.addIdent(0, 90.5, 90.5, 90.5, 90.5);
    return image;
}

} // namespace

void TestCliErrors::initTestCase_data()
{
    LocatedCatalogue::addLocations();
}

void TestCliErrors::initTestCase()
{
    QVERIFY(dir.isValid());
    LocatedCatalogue::fill(
        [](const QString &file) {
            const Run init =
                velmarident({QStringLiteral("init-db"), file, QStringLiteral("--example")});
            QVERIFY2(init.exitCode == 0, qPrintable(init.err));
        },
        LocatedCatalogue::Start::NoFile);
    QVERIFY(writeFile(path(QStringLiteral("gas.chr")), chrom().write()));
    ChromImage old = chrom();
    old.header.bChrom_Version = 13;
    QVERIFY(writeFile(path(QStringLiteral("old.chr")), old.write()));
    ChromImage oneChannel = chrom();
    oneChannel.header.bNum_BasWrk = 1;
    QByteArray huge = oneChannel.write();
    patchField(huge, offsetof(INFORM_CHROM, lChrom_Long), rec::Integer(2000000000));
    QVERIFY(writeFile(path(QStringLiteral("huge.chr")), huge));
    QVERIFY(writeFile(path(QStringLiteral("text.db")), "no catalogue\n"));
    QVERIFY(writeFile(path(QStringLiteral("bad.xml")), "<USER><THEME>"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.chr"))).constData(), 0600), 0);
}

void TestCliErrors::init()
{
    QFETCH_GLOBAL(QString, location);
    if (const QString reason = LocatedCatalogue::unavailable(location); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_location = location;
    m_copies.clear();
}

// "@name" is a file of the test folder; "@example.db" the case's own copy of
// the example catalogue at the location; "%nosocket" a server address where
// no server listens, "%nodatabase" one of a database the test server does not
// have, "%nocatalogue" one of a database of the test server without a catalogue.
QString TestCliErrors::argument(const QString &token)
{
    if (token == QLatin1String("@example.db")) {
        m_copies.push_back(
            std::make_unique<LocatedCatalogue>(m_location, LocatedCatalogue::Content::Filled));
        return m_copies.back()->path();
    }
    if (token.startsWith(QLatin1Char('@')))
        return path(token.mid(1));
    if (token == QLatin1String("%nosocket"))
        return QStringLiteral("postgresql://postgres@/velmar?host=%1")
            .arg(path(QStringLiteral("nosocket")));
    if (token == QLatin1String("%nodatabase") || token == QLatin1String("%nocatalogue")) {
        TestServer &server = LocatedCatalogue::testServer();
        return server.url(token == QLatin1String("%nocatalogue") ? server.createDatabase()
                                                                 : QStringLiteral("nosuchdb"));
    }
    return token;
}

void TestCliErrors::everyLinePrefixed_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Where the row runs: "" at both locations; "file" for a catalogue file as
    // such; "no catalogue" for a command that reads none (once, on the file
    // row); "server" for a server's own failure.
    QTest::addColumn<QString>("only");

    const QString both;
    const QString file = QStringLiteral("file");
    const QString none = QStringLiteral("no catalogue");
    const QString server = QStringLiteral("server");

    QTest::newRow("usage: unknown command")
        << QStringList{"frobnicate"} << 1 << "unknown command" << none;
    QTest::newRow("usage: missing value")
        << QStringList{"--db", "@example.db", "identify", "--type"} << 1
        << "option --type needs a value" << both;
    QTest::newRow("file: missing")
        << QStringList{"chrom", "@none.chr"} << 2 << ": No such file or directory" << none;
    QTest::newRow("file: folder") << QStringList{"chrom", "@folder"} << 2 << "Это папка, а не файл."
                                  << none;
    QTest::newRow("file: FIFO") << QStringList{"method", "@pipe.chr"} << 2
                                << "Это именованный канал (FIFO), а не файл." << none;
    QTest::newRow("file: device in a batch")
        << QStringList{"--db", "@example.db", "identify", "--type", Diesel, "/dev/null"} << 2
        << "Это устройство, а не файл." << both;
    QTest::newRow("catalogue: a device")
        << QStringList{"--db", "/dev/null", "identify", "--type", Diesel, "@gas.chr"} << 2
        << "Невозможно открыть базу данных" << file;
    QTest::newRow("catalogue: not SQLite")
        << QStringList{"--db", "@text.db", "identify", "--type", Diesel, "@gas.chr"} << 2
        << "Невозможно открыть базу данных" << file;
    // libpq's messages run over several lines.
    QTest::newRow("catalogue: no server listens")
        << QStringList{"--db", "%nosocket", "identify", "--type", Diesel, "@gas.chr"} << 2
        << "Невозможно открыть базу данных" << server;
    QTest::newRow("catalogue: no such database")
        << QStringList{"--db", "%nodatabase", "identify", "--type", Diesel, "@gas.chr"} << 2
        << "nosuchdb" << server;
    QTest::newRow("catalogue: a database without a catalogue")
        << QStringList{"--db", "%nocatalogue", "identify", "--type", Diesel, "@gas.chr"} << 2
        << "не является каталогом: нет таблиц Themes, Mixs, Components, Divides. Каталог в"
           " пустой базе данных создаёт команда velmarident init-db"
        << server;
    QTest::newRow("catalogue: no such type")
        << QStringList{"--db", "@example.db", "identify", "--type", "Керосин", "@gas.chr"} << 2
        << "Керосин" << both;
    QTest::newRow("obsolete chromatogram") << QStringList{"chrom", "@old.chr"} << 2
                                           << "Версия формата хроматограммы не совпадает" << none;
    QTest::newRow("damaged chromatogram") << QStringList{"chrom", "--signal", "@huge.chr"} << 2
                                          << "Ошибка приема хроматограммы: " << none;
    QTest::newRow("exchange file")
        << QStringList{"--db", "@example.db", "import-type", "@bad.xml"} << 2 << "bad.xml" << both;
    QTest::newRow("write: no such folder")
        << QStringList{"--db",   "@example.db", "export-type",
                       "--type", Diesel,        "@folder/none/out.xml"}
        << 2 << "out.xml" << both;
    QTest::newRow("report: catalogue") << QStringList{"--db",   "/dev/null", "report", "catalogue",
                                                      "--type", Diesel,      "-o",     "@out.pdf"}
                                       << 2 << "Невозможно открыть базу данных" << file;
    QTest::newRow("report: no server listens")
        << QStringList{"--db",   "%nosocket", "report", "catalogue",
                       "--type", Diesel,      "-o",     "@out.pdf"}
        << 2 << "Невозможно открыть базу данных" << server;
}

void TestCliErrors::everyLinePrefixed()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(QString, only);
    if (only == QLatin1String("no catalogue") && m_location != LocatedCatalogue::file())
        QSKIP("the command reads no catalogue: the file row runs it");
    if (only == LocatedCatalogue::file() && m_location != only)
        QSKIP("a catalogue file as such: a server has no file");
    if (only == LocatedCatalogue::server() && m_location != only)
        QSKIP("a server's own failure: a file has none");
    for (QString &arg : arguments)
        arg = argument(arg);
    const Run run = velmarident(arguments);
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.err.endsWith(QLatin1Char('\n')));
    const QStringList lines = run.err.chopped(1).split(QLatin1Char('\n'));
    for (const QString &line : lines)
        QVERIFY2(line.startsWith(QLatin1String("velmarident: ")), qPrintable(run.err));
    QVERIFY2(!run.err.contains(QLatin1Char('\r')), qPrintable(run.err));
}

void TestCliErrors::fullStandardOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("only"); // as in everyLinePrefixed
    QTest::newRow("types") << QStringList{"--db", "@example.db", "types"} << QString();
    QTest::newRow("import-type") << QStringList{"--db",        "@example.db", "import-type",
                                                "@diesel.xml", "--name",      "Копия"}
                                 << QString();
    QTest::newRow("copy-catalogue: the checksums")
        << QStringList{"copy-catalogue", "@example.db", "@copy.db"} << QString();
    QTest::newRow("backup") << QStringList{"--db", "@example.db", "backup", "@backup.db"}
                            << LocatedCatalogue::file();
    QTest::newRow("history") << QStringList{"--db", "@example.db", "history"} << QString();
    QTest::newRow("chrom") << QStringList{"chrom", "@gas.chr"} << QStringLiteral("no catalogue");
    QTest::newRow("--version") << QStringList{"--version"} << QStringLiteral("no catalogue");
}

void TestCliErrors::fullStandardOutput()
{
    // What a command prints is its answer (copy-catalogue's checksums, what
    // backup wrote): output that does not reach standard output is an error.
    QFETCH(QStringList, arguments);
    QFETCH(QString, only);
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    if (only == QLatin1String("no catalogue") && m_location != LocatedCatalogue::file())
        QSKIP("the command reads no catalogue: the file row runs it");
    if (only == LocatedCatalogue::file() && m_location != only)
        QSKIP("a catalogue file as such");
    QFile::remove(path(QStringLiteral("copy.db")));
    const bool history = arguments.contains(QLatin1String("history"));
    if (arguments.contains(QLatin1String("@diesel.xml")) || history) {
        const Run exported =
            velmarident({QStringLiteral("--db"), argument(QStringLiteral("@example.db")),
                         QStringLiteral("export-type"), QStringLiteral("--type"), Diesel,
                         path(QStringLiteral("diesel.xml"))});
        QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
    }
    for (QString &arg : arguments)
        arg = argument(arg);
    if (history) {
        // The example catalogue comes with an empty trail: one change to tell.
        const Run imported = velmarident(
            {QStringLiteral("--db"), arguments.at(1), QStringLiteral("import-type"),
             path(QStringLiteral("diesel.xml")), QStringLiteral("--name"), QStringLiteral("След")});
        QVERIFY2(imported.exitCode == 0, qPrintable(imported.err));
    }
    const Run run = velmarident(arguments, QStringLiteral("/dev/full"));
    QVERIFY2(run.exitCode == 2, qPrintable(run.err));
    QVERIFY2(
        run.err.endsWith(QStringLiteral("velmarident: standard output: No space left on device\n")),
        qPrintable(run.err));
    for (const QString &line : run.err.chopped(1).split(QLatin1Char('\n')))
        QVERIFY2(line.startsWith(QLatin1String("velmarident: ")), qPrintable(run.err));
}

void TestCliErrors::serverNoticesPrefixed()
{
    // The server's notices (here its debugging lines, asked for by the
    // session option) reach stderr after the tool's prefix, never as libpq
    // prints them.
    if (m_location != LocatedCatalogue::server())
        QSKIP("a server's notices: a file has none");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGOPTIONS"),
                       QStringLiteral("-c client_min_messages=debug1"));
    const Run run = velmarident(
        {QStringLiteral("--db"), argument(QStringLiteral("@example.db")), QStringLiteral("types")},
        {}, environment);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.err.contains(QLatin1String("DEBUG:")), qPrintable(run.err));
    for (const QString &line : run.err.chopped(1).split(QLatin1Char('\n')))
        QVERIFY2(line.startsWith(QLatin1String("velmarident: ")) && line.size() > 13,
                 qPrintable(run.err));
}

void TestCliErrors::upperCaseServerAddress()
{
    // A URL's scheme in capitals is a server address all the same: refused
    // for the password in it, which no message shows.
    if (m_location != LocatedCatalogue::file())
        QSKIP("no catalogue is opened: the file row runs it");
    const Run run = velmarident({QStringLiteral("--db"),
                                 QStringLiteral("POSTGRESQL://alice:S3cretPW@db.example/velmar"),
                                 QStringLiteral("types")});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("POSTGRESQL://alice@db.example/velmar")),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("~/.pgpass")), qPrintable(run.err));
    QVERIFY2(!run.err.contains(QStringLiteral("S3cretPW")), qPrintable(run.err));
}

void TestCliErrors::outOfMemory()
{
    // An import whose file needs more memory than the process may have: a
    // message and exit code 2, the catalogue as it was, nothing left beside
    // the files. The memory limit is found by trial: the least that lets a
    // small import through, with a little to spare.
    if (m_location != LocatedCatalogue::file())
        QSKIP("the tool's own memory: the file row runs it");
    if (const QString reason = MemoryLimit::unavailable(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    const QString catalogue = argument(QStringLiteral("@example.db"));
    const QString small = path(QStringLiteral("small.xml"));
    QVERIFY(velmarident({"--db", catalogue, "export-type", "--type", Diesel, small}).exitCode == 0);
    QFile smallFile(small);
    QVERIFY(smallFile.open(QIODevice::ReadOnly));
    const QByteArray smallXml = smallFile.readAll();
    // The same type with 60 MB of grades.
    const qsizetype gradeStart = smallXml.indexOf("<Mix>");
    const qsizetype gradeEnd = smallXml.lastIndexOf("</Mix>") + 6;
    QVERIFY(gradeStart > 0 && gradeEnd > gradeStart);
    const QByteArray grade = smallXml.mid(gradeStart, gradeEnd - gradeStart);
    QByteArray big = smallXml.left(gradeStart);
    while (big.size() < 60 * 1024 * 1024)
        big += grade;
    big += smallXml.mid(gradeEnd);
    QTemporaryDir work;
    const QString bigPath = work.filePath(QStringLiteral("big.xml"));
    QVERIFY(writeFile(bigPath, big));
    big.clear();

    // The same import of the small file (under another name) fits.
    const qint64 least = MemoryLimit::least(
        QStringLiteral(VELMARIDENT_EXE),
        {"--db", catalogue, "import-type", small, "--name", "Проба", "--replace"});
    QVERIFY(least > 0);
    const MemoryLimit::Run run =
        MemoryLimit::run(least + 16 * 1024, QStringLiteral(VELMARIDENT_EXE),
                         {"--db", catalogue, "import-type", bigPath, "--name", "Большой"});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("velmarident: Недостаточно памяти: команда прервана")),
             qPrintable(run.err));
    QVERIFY2(!run.err.contains(QLatin1String("bad_alloc")), qPrintable(run.err));
    QCOMPARE(QDir(work.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("big.xml")});
    // Nothing of it reached the catalogue.
    const Run exported = velmarident(
        {"--db", catalogue, "export-type", "--type", "Большой", work.filePath("none.xml")});
    QVERIFY2(exported.exitCode == 2 && exported.err.contains(QStringLiteral("Большой")),
             qPrintable(exported.err));
}

QTEST_GUILESS_MAIN(TestCliErrors)
#include "test_clierrors.moc"
