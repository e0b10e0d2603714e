// The tool's error path: whatever kind of error a command meets, every line it
// writes to stderr starts with "velmarident: ", multi-line messages of the
// program and of the database server included, and the exit code tells wrong
// usage from unusable input. The commands run on a catalogue file and on a
// catalogue on a PostgreSQL server.
#include "chromwriter.h"
#include "locatedcatalogue.h"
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

Run velmarident(const QStringList &arguments)
{
    QProcess process;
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

QTEST_GUILESS_MAIN(TestCliErrors)
#include "test_clierrors.moc"
