// What every command of velmarident shares: --help and --version anywhere on
// the line, and the top of the tool, where an exception a command did not
// expect becomes a message and exit code 2 instead of an abort. A catalogue
// the commands use is a file or a database on a PostgreSQL server.
#include "climessages.h"
#include "commands.h"
#include "locatedcatalogue.h"
#include "printabletext.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <new>
#include <stdexcept>

class TestCliCommands : public QObject
{
    Q_OBJECT

private slots:
    void helpAndVersion_data();
    void helpAndVersion();
    void guard_data();
    void guard();
    void loggedMessages_data();
    void loggedMessages();
    void printableNames_data();
    void printableNames();
    void settingsThatAreNoFileAreIgnored_data();
    void settingsThatAreNoFileAreIgnored();
    void reportsGetTheGuiApplication_data();
    void reportsGetTheGuiApplication();
};

void TestCliCommands::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("firstLine");
    const QString usage = QStringLiteral("usage: velmarident [--db PATH] COMMAND [ARGS]");
    const QString version = QStringLiteral("velmarident ") + QStringLiteral(VELMAR_VERSION);
    QTest::newRow("--help alone") << QStringList{"--help"} << usage;
    QTest::newRow("--help after a command: its own help")
        << QStringList{"identify", "--help"}
        << "usage: velmarident identify --type NAME|all [--conc 1|2|3|4] [--json]";
    QTest::newRow("--help after --db and a command")
        << QStringList{"--db", "x.db", "chrom", "--help"}
        << "usage: velmarident chrom FILE.chr... [--json] [--signal]";
    QTest::newRow("--help among wrong options")
        << QStringList{"--fast", "x.chr", "--help"} << usage;
    QTest::newRow("--version") << QStringList{"--version"} << version;
    QTest::newRow("--version after --db") << QStringList{"--db", "x.db", "--version"} << version;
    // Nothing is asked of a server before the help is shown: there is none here.
    const QString server = QStringLiteral("postgresql://lab@/velmar?host=/nonexistent");
    QTest::newRow("--help after --db of a server and a command")
        << QStringList{"--db", server, "types", "--help"}
        << "usage: velmarident types [--json] [--grades]";
    QTest::newRow("--version after --db of a server")
        << QStringList{"--db", server, "--version"} << version;
}

void TestCliCommands::helpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, firstLine);
    QProcess process;
    process.start(QStringLiteral(VELMARIDENT_EXE), arguments);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(process.readAllStandardError().isEmpty());
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    QCOMPARE(out.section(QLatin1Char('\n'), 0, 0), firstLine);
}

void TestCliCommands::guard_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("usage error") << 0 << 1
                                 << "velmarident: wrong\nvelmarident: see velmarident --help\n";
    QTest::newRow("standard exception") << 1 << 2 << "velmarident: disk gone\n";
    QTest::newRow("anything else") << 2 << 2 << "velmarident: unexpected error\n";
    QTest::newRow("out of memory")
        << 4 << 2
        << "velmarident: Недостаточно памяти: команда прервана, её результат не записан\n";
    QTest::newRow("no exception") << 3 << 0 << "";
}

void TestCliCommands::guard()
{
    QFETCH(int, kind);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    CliContext context;
    QBuffer err;
    QVERIFY(err.open(QIODevice::WriteOnly));
    context.err.setDevice(&err);
    const int code = runGuarded(context, [kind]() -> int {
        switch (kind) {
        case 0:
            throw UsageError(QStringLiteral("wrong"));
        case 1:
            throw std::runtime_error("disk gone");
        case 2:
            throw 42;
        case 4:
            throw std::bad_alloc();
        }
        return ExitDone;
    });
    QCOMPARE(code, exitCode);
    context.err.flush();
    const QString text = QString::fromUtf8(err.data());
    QVERIFY2(message.isEmpty() ? text.isEmpty() : text.startsWith(message), qPrintable(text));
}

void TestCliCommands::loggedMessages_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("Qt's warning") << "QStandardPaths: wrong permissions"
                                  << QStringList{"QStandardPaths: wrong permissions"};
    // libpq's notices end with a line break: no empty line after them.
    QTest::newRow("server notice") << "WARNING:  there is no transaction in progress\n"
                                   << QStringList{"WARNING:  there is no transaction in progress"};
    QTest::newRow("several lines") << "ERROR:  x\n\tThis probably means\n\n"
                                   << QStringList{"ERROR:  x", "This probably means"};
    QTest::newRow("driver clean-up after a lost connection")
        << "Unable to free statement: server closed the connection unexpectedly\n"
        << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestCliCommands::loggedMessages()
{
    QFETCH(QString, message);
    QFETCH(QStringList, lines);
    QCOMPARE(CliMessages::shownLines(message), lines);
}

void TestCliCommands::printableNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "Бензины автомобильные"
                           << "Бензины автомобильные";
    QTest::newRow("escape sequence") << "\x1b[31mКрасный\x1b[0m"
                                     << "\\e[31mКрасный\\e[0m";
    QTest::newRow("bell") << "Газ\a"
                          << "Газ\\a";
    QTest::newRow("a line of its own") << "Газ\nvelmarident: 0 files: fake"
                                       << "Газ\\nvelmarident: 0 files: fake";
    QTest::newRow("carriage return") << "A\rB"
                                     << "A\\rB";
    QTest::newRow("tab and DEL") << "A\tB\x7f"
                                 << "A\\tB\\x7F";
    QTest::newRow("C1 control") << QString(QChar(0x9B)) + "2J"
                                << "\\x9B2J";
    QTest::newRow("line separator") << QString(QChar(0x2028)) << "\\u2028";
    QTest::newRow("backslash stays") << "C10\\C11"
                                     << "C10\\C11";
}

void TestCliCommands::printableNames()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(printableText(name), shown);
}

void TestCliCommands::settingsThatAreNoFileAreIgnored_data()
{
    LocatedCatalogue::addLocations();
}

// A FIFO as the settings file would block the tool before it starts: it is
// passed over with a note, and the command runs.
void TestCliCommands::settingsThatAreNoFileAreIgnored()
{
    QFETCH(QString, location);
    if (const QString reason = LocatedCatalogue::unavailable(location); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    QTemporaryDir config;
    QVERIFY(QDir(config.path()).mkdir(QStringLiteral("Orvikon")));
    const QString settings = config.filePath(QStringLiteral("Orvikon/VelmarIdent.conf"));
    QCOMPARE(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
    // A catalogue of its own: a build of the core alone has none beside the tool.
    const LocatedCatalogue located(location);
    const QString catalogue = located.path();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELMARIDENT_EXE),
                  {"--db", catalogue, "export-type", "--type", "нет такого",
                   config.filePath(QStringLiteral("x.xml"))});
    QVERIFY2(process.waitForFinished(60000), "the tool hangs on its settings");
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(
        err.startsWith(
            QStringLiteral("velmarident: settings file %1 is not a regular file").arg(settings)),
        qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("нет такого")), qPrintable(err));
}

// A report lays out text with fonts, which only the Gui application gives:
// the command is found behind the global options and their values (a report
// after --busy-timeout MS ended in an abort).
void TestCliCommands::reportsGetTheGuiApplication_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("gui");
    QTest::newRow("report") << QStringList{"report", "catalogue"} << true;
    QTest::newRow("after --db") << QStringList{"--db", "x.db", "report", "result"} << true;
    QTest::newRow("after --busy-timeout")
        << QStringList{"--busy-timeout", "60000", "report", "catalogue"} << true;
    QTest::newRow("after both") << QStringList{"--busy-timeout", "0", "--db", "report", "report"}
                                << true;
    QTest::newRow("a catalogue named report") << QStringList{"--db", "report", "types"} << false;
    QTest::newRow("identify") << QStringList{"--busy-timeout", "5", "identify"} << false;
}

void TestCliCommands::reportsGetTheGuiApplication()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, gui);
    QCOMPARE(cliCommandNeedsGui(arguments), gui);
}

QTEST_GUILESS_MAIN(TestCliCommands)
#include "test_clicommands.moc"
