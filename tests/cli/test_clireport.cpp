// velmarident report: the three reports written as PDF from the example
// catalogue and an example chromatogram, usage errors, and outputs that
// cannot be written. Every case runs on a catalogue file and on a catalogue on
// a PostgreSQL server.
#include "locatedcatalogue.h"
#include "memorylimit.h"
#include "serveraddress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

class TestCliReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void reportsAsPdf_data();
    void reportsAsPdf();
    void formatByEnding_data();
    void formatByEnding();
    void usage_data();
    void usage();
    void inputsThatCannotBeUsed_data();
    void inputsThatCannotBeUsed();
    void failedWriteKeepsTheOldFile();
    void cutChromatogram_data();
    void cutChromatogram();
    void outputsRefused_data();
    void outputsRefused();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void killedExportLeavesNothing_data();
    void killedExportLeavesNothing();
    void liveExportsTemporariesKept();
    void shortOfMemory_data();
    void shortOfMemory();
    void reportProgramFound_data();
    void reportProgramFound();

private:
    struct Run {
        int exitCode;
        QString out;
        QString err;
    };
    Run velmarident(QStringList arguments, const std::function<void()> &childSetUp = nullptr,
                    const QString &program = QStringLiteral(VELMARIDENT_EXE)) const;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    std::unique_ptr<LocatedCatalogue> m_catalogue;
    QString m_location; // the case's own copy of the example catalogue
};

namespace {

const QString Diesel = QStringLiteral("Дизельное топливо");

bool isPdf(const QString &file)
{
    QFile pdf(file);
    return pdf.open(QIODevice::ReadOnly) && pdf.read(5) == "%PDF-";
}

} // namespace

TestCliReport::Run TestCliReport::velmarident(QStringList arguments,
                                              const std::function<void()> &childSetUp,
                                              const QString &program) const
{
    arguments.prepend(m_location);
    arguments.prepend(QStringLiteral("--db"));
    QProcess process;
    // No display: the tool draws on the offscreen platform by itself.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    // Nor a runtime folder, as under cron.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    process.setProcessEnvironment(environment);
    if (childSetUp)
        process.setChildProcessModifier(childSetUp);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return {-1, {}, QStringLiteral("did not finish")};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

void TestCliReport::initTestCase_data()
{
    LocatedCatalogue::addLocations();
}

void TestCliReport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The tool notes the folders its exports write in among the user's data:
    // here, in the test's own folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("data"))));
    LocatedCatalogue::fill(
        [](const QString &file) {
            QProcess init;
            init.start(QStringLiteral(VELMARIDENT_EXE),
                       {QStringLiteral("init-db"), file, QStringLiteral("--example")});
            QVERIFY(init.waitForFinished(60000));
            QCOMPARE(init.exitCode(), 0);
        },
        LocatedCatalogue::Start::NoFile);
    QProcess make;
    make.start(QStringLiteral(MAKECHROM_EXE),
               {QStringLiteral(EXAMPLES_DIR "/chromatograms/diesel.json"),
                path(QStringLiteral("diesel.chr"))});
    QVERIFY(make.waitForFinished(60000));
    QCOMPARE(make.exitCode(), 0);
}

void TestCliReport::init()
{
    QFETCH_GLOBAL(QString, location);
    if (const QString reason = LocatedCatalogue::unavailable(location); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_catalogue = std::make_unique<LocatedCatalogue>(location, LocatedCatalogue::Content::Filled);
    m_location = m_catalogue->path();
}

void TestCliReport::reportsAsPdf_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("pages");
    QTest::addColumn<int>("images"); // the graph pictures in the file

    QTest::newRow("catalogue") << QStringList{"report",         "catalogue", "--type", Diesel,
                                              "--type-comment", "--grades",  "1-1"}
                               << "1 pages" << 0;
    QTest::newRow("result") << QStringList{"report",     "result",       "--type",
                                           Diesel,       "--conclusion", "Соответствует ДТ-Л",
                                           "--operator", "Иванов",       "DIESEL"}
                            << "2 pages" << 1;
    QTest::newRow("result without graph")
        << QStringList{"report",     "result",  "--type", Diesel,
                       "--no-graph", "--range", "all",    "DIESEL"}
        << "1 pages" << 0;
    QTest::newRow("compare") << QStringList{"report", "compare",    "--type", Diesel, "--grade",
                                            "дт-л",   "--no-table", "--conc", "2",    "DIESEL"}
                             << "1 pages" << 1;
}

void TestCliReport::reportsAsPdf()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, pages);
    QFETCH(int, images);
    arguments.replaceInStrings(QStringLiteral("DIESEL"), path(QStringLiteral("diesel.chr")));
    const QString out = path(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
    const Run run = velmarident(arguments << QStringLiteral("-o") << out);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(isPdf(out));
    QCOMPARE(run.out, out + QStringLiteral(": ") + pages + QLatin1Char('\n'));

    // The result and comparison reports carry the graph's picture unless it
    // was switched off, in every build of the tool (a core-only one too).
    const QString pdfimages = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
    if (pdfimages.isEmpty())
        QSKIP("pdfimages (poppler-utils) is not installed: the pictures are not counted");
    QProcess list;
    list.start(pdfimages, {QStringLiteral("-list"), out});
    QVERIFY(list.waitForFinished(30000));
    // Two heading lines, then one line per picture.
    const QStringList lines = QString::fromUtf8(list.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size() - 2, images);
}

void TestCliReport::formatByEnding_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("start"); // the format's signature

    QTest::newRow("rtf") << "out.rtf" << QByteArray("{\\rtf1");
    QTest::newRow("html") << "out.html" << QByteArray("<!DOCTYPE html>");
    QTest::newRow("htm") << "out.htm" << QByteArray("<!DOCTYPE html>");
    QTest::newRow("odt") << "out.odt" << QByteArray("PK\x03\x04");
    QTest::newRow("ods in capitals") << "OUT.ODS" << QByteArray("PK\x03\x04");
    QTest::newRow("xml") << "out.xml" << QByteArray("<?xml");
    QTest::newRow("xlsx") << "out.xlsx" << QByteArray("PK\x03\x04");
    QTest::newRow("bmp") << "out.bmp" << QByteArray("BM");
    QTest::newRow("jpg") << "out.jpg" << QByteArray("\xff\xd8\xff");
    QTest::newRow("jpeg") << "out.jpeg" << QByteArray("\xff\xd8\xff");
    QTest::newRow("gif") << "out.gif" << QByteArray("GIF8");
    QTest::newRow("tif") << "out.tif" << QByteArray("II*\0");
    QTest::newRow("tiff") << "out.tiff" << QByteArray("II*\0");
}

void TestCliReport::formatByEnding()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, start);
    const QString out = path(file);
    const Run run = velmarident({QStringLiteral("report"), QStringLiteral("catalogue"),
                                 QStringLiteral("--type"), Diesel, QStringLiteral("-o"), out});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.startsWith(out + QStringLiteral(": ")), qPrintable(run.out));
    // Not a word on stderr: no note of Qt's about the missing runtime folder.
    QCOMPARE(run.err, QString());
    QFile written(out);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.read(start.size()), start);
}

void TestCliReport::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("no kind") << QStringList{"report", "--type", Diesel, "-o", "x.pdf"}
                             << "report needs catalogue, result or compare";
    QTest::newRow("unknown kind") << QStringList{"report", "list", "--type", Diesel, "-o", "x.pdf"}
                                  << "report takes catalogue, result or compare";
    QTest::newRow("no output") << QStringList{"report", "catalogue", "--type", Diesel}
                               << "needs -o OUT";
    QTest::newRow("no type") << QStringList{"report", "catalogue", "-o", "x.pdf"}
                             << "needs --type NAME";
    QTest::newRow("bad grades") << QStringList{"report",   "catalogue", "--type", Diesel,
                                               "--grades", "2-",        "-o",     "x.pdf"}
                                << "--grades takes current, all or A-B";
    QTest::newRow("grade zero") << QStringList{"report",   "catalogue", "--type", Diesel,
                                               "--grades", "0-2",       "-o",     "x.pdf"}
                                << "grade numbers from 1";
    QTest::newRow("result without file")
        << QStringList{"report", "result", "--type", Diesel, "-o", "x.pdf"} << "needs FILE.chr";
    QTest::newRow("compare without grade")
        << QStringList{"report", "compare", "--type", Diesel, "f.chr", "-o", "x.pdf"}
        << "--grade NAME";
    QTest::newRow("catalogue option for result")
        << QStringList{"report",          "result", "--type", Diesel,
                       "--no-components", "f.chr",  "-o",     "x.pdf"}
        << "belong to report catalogue";
    QTest::newRow("bad range") << QStringList{"report", "result", "--type", Diesel, "--range",
                                              "worst",  "f.chr",  "-o",     "x.pdf"}
                               << "--range takes best or all";
    QTest::newRow("bad conc") << QStringList{"report", "result", "--type", Diesel, "--conc",
                                             "5",      "f.chr",  "-o",     "x.pdf"}
                              << "--conc takes 1, 2, 3 or 4";
    QTest::newRow("unknown ending")
        << QStringList{"report", "catalogue", "--type", Diesel, "-o", "x.txt"}
        << "-o OUT must end in .pdf, .rtf";
    QTest::newRow("no ending") << QStringList{"report", "catalogue", "--type", Diesel, "-o", "x"}
                               << "-o OUT must end in";
}

void TestCliReport::usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run run = velmarident(arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.err.endsWith(QLatin1String("velmarident: see velmarident report --help\n")));
    QVERIFY(!QFile::exists(QStringLiteral("x.pdf")));
}

void TestCliReport::inputsThatCannotBeUsed_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown type") << QStringList{"report", "catalogue", "--type", "Нет такого"}
                                  << "no type named \"Нет такого\"";
    QTest::newRow("unknown grade")
        << QStringList{"report", "compare", "--type", Diesel, "--grade", "ДТ-З", "DIESEL"}
        << "no grade named \"ДТ-З\"";
    QTest::newRow("missing chromatogram")
        << QStringList{"report", "result", "--type", Diesel, "MISSING"} << "MISSING";
    QTest::newRow("empty chromatogram")
        << QStringList{"report", "result", "--type", Diesel, "NOTCHROM"}
        << "Файл не является хроматограммой: файл пуст";
}

void TestCliReport::inputsThatCannotBeUsed()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QFile empty(path(QStringLiteral("empty.chr")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    arguments.replaceInStrings(QStringLiteral("DIESEL"), path(QStringLiteral("diesel.chr")));
    arguments.replaceInStrings(QStringLiteral("MISSING"), path(QStringLiteral("none.chr")));
    arguments.replaceInStrings(QStringLiteral("NOTCHROM"), path(QStringLiteral("empty.chr")));
    message.replace(QStringLiteral("MISSING"), path(QStringLiteral("none.chr")));
    const QString out = path(QStringLiteral("refused.pdf"));
    const Run run = velmarident(arguments << QStringLiteral("-o") << out);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!QFile::exists(out));
}

void TestCliReport::failedWriteKeepsTheOldFile()
{
    // The output names a folder: nothing can be written there.
    const QString folder = path(QStringLiteral("folder.pdf"));
    QVERIFY(QDir().mkpath(folder));
    Run run = velmarident({QStringLiteral("report"), QStringLiteral("catalogue"),
                           QStringLiteral("--type"), Diesel, QStringLiteral("-o"), folder});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(folder), qPrintable(run.err));

    // A report that cannot be made leaves the old file as it was.
    const QString old = path(QStringLiteral("old.pdf"));
    QFile file(old);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old contents");
    file.close();
    run = velmarident({QStringLiteral("report"), QStringLiteral("catalogue"),
                       QStringLiteral("--type"), QStringLiteral("Нет такого"), QStringLiteral("-o"),
                       old});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old contents"));
}

void TestCliReport::cutChromatogram_data()
{
    QTest::addColumn<int>("cut");
    QTest::addColumn<int>("length"); // where the file should end at least
    // The example diesel chromatogram is 42,745 bytes: a 12,151-byte header, the
    // signal, the method and the records.
    QTest::newRow("inside the header") << 100 << 12151;
    QTest::newRow("inside the signal") << 25000 << 42745;
    QTest::newRow("inside the records") << 42000 << 42745;
}

// A cut chromatogram gives no report: the reader's message with where the file
// ends, exit 2, and no PDF, not a report saying that no grade matches.
void TestCliReport::cutChromatogram()
{
    QFETCH(int, cut);
    QFETCH(int, length);
    QFile whole(path(QStringLiteral("diesel.chr")));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QCOMPARE(bytes.size(), 42745);
    const QString chrom = path(QStringLiteral("cut.chr"));
    QFile file(chrom);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes.left(cut)), qint64(cut));
    file.close();

    const QString out = path(QStringLiteral("cut.pdf"));
    const Run run =
        velmarident({QStringLiteral("report"), QStringLiteral("result"), QStringLiteral("--type"),
                     Diesel, chrom, QStringLiteral("-o"), out});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(
                 QStringLiteral("Ошибка приема хроматограммы: файл обрывается на байте %1 из %2")
                     .arg(cut)
                     .arg(length)),
             qPrintable(run.err));
    QVERIFY2(!run.err.contains(QStringLiteral("no grade")), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFile::exists(out));
}

void TestCliReport::outputsRefused_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    QTest::newRow("FIFO") << "FIFO"
                          << "Это именованный канал (FIFO), а не файл.";
    QTest::newRow("character device") << "DEVICE"
                                      << "Это устройство, а не файл.";
    QTest::newRow("the catalogue") << "DB"
                                   << "это входной файл команды (каталог";
    QTest::newRow("the catalogue's write-ahead log") << "WAL"
                                                     << "это входной файл команды (каталог";
    QTest::newRow("the chromatogram") << "CHROM"
                                      << "это входной файл команды (хроматограмма";
}

// An output is refused, before any work, where it would replace something that
// is not a regular file or one of the command's own inputs; what is there
// stays as it was.
void TestCliReport::outputsRefused()
{
    QFETCH(QString, target);
    QFETCH(QString, message);
    const bool onServer = ServerAddress::isServer(m_location);
    if (onServer && (target == QLatin1String("DB") || target == QLatin1String("WAL")))
        QSKIP("a catalogue on a server has no file an output could take the place of");
    QTemporaryDir dir;
    // A file catalogue in the folder of the output, so the two can meet.
    QString db = m_location;
    if (!onServer) {
        db = dir.filePath(QStringLiteral("own.db"));
        QVERIFY(QFile::copy(m_location, db));
    }
    const QString chrom = dir.filePath(QStringLiteral("own.chr"));
    QVERIFY(QFile::copy(path(QStringLiteral("diesel.chr")), chrom));
    QString output = dir.filePath(QStringLiteral("out.pdf"));
    struct stat before {
    };
    if (target == QLatin1String("FIFO")) {
        QCOMPARE(::mkfifo(QFile::encodeName(output).constData(), 0640), 0);
    } else if (target == QLatin1String("DEVICE")) {
        // A stand-in for /dev/null: the same device numbers, in a folder of
        // the test's own.
        if (::geteuid() != 0)
            QSKIP("only root can make a device node");
        QCOMPARE(::mknod(QFile::encodeName(output).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    } else if (target == QLatin1String("DB")) {
        output = db;
    } else if (target == QLatin1String("WAL")) {
        output = db + QStringLiteral("-wal");
        QFile wal(output);
        QVERIFY(wal.open(QIODevice::WriteOnly));
    } else {
        output = chrom;
    }
    QCOMPARE(::stat(QFile::encodeName(output).constData(), &before), 0);
    QFile original(target == QLatin1String("CHROM") || onServer ? chrom : db);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray contents = original.readAll();
    original.close();

    // The second --db wins over the helper's.
    const Run run =
        velmarident({QStringLiteral("--db"), db, QStringLiteral("report"), QStringLiteral("result"),
                     QStringLiteral("--type"), Diesel, chrom, QStringLiteral("-o"), output});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(
                 QStringLiteral("velmarident: Невозможно записать файл \"%1\": ").arg(output)),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());

    // The same kind of thing, the same node, the same rights; the inputs whole.
    struct stat after {
    };
    QCOMPARE(::stat(QFile::encodeName(output).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_rdev, before.st_rdev);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), contents);
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::Files | QDir::System)
                 .filter(QStringLiteral("out.pdf"))
                 .size(),
             target == QLatin1String("FIFO") || target == QLatin1String("DEVICE") ? 1 : 0);
}

// A file size limit (ulimit -f) reached while the report is written: the tool
// says so and ends with exit 2, instead of being killed by SIGXFSZ, and no
// part of the file is left. Every line on stderr is the tool's, with its
// prefix: libxlsxwriter's own "[ERROR] …" lines too.
void TestCliReport::fileSizeLimit_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("limitKib");
    QTest::newRow("pdf") << "limited.pdf"
                         << ": File too large" << 36;
    QTest::newRow("xlsx") << "limited.xlsx"
                          << ": File too large" << 4;
}

void TestCliReport::fileSizeLimit()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    QFETCH(int, limitKib);
    const QString out = path(file);
    const auto arguments = QStringList{QStringLiteral("report"),
                                       QStringLiteral("result"),
                                       QStringLiteral("--type"),
                                       Diesel,
                                       path(QStringLiteral("diesel.chr")),
                                       QStringLiteral("-o"),
                                       out};
    // Unlimited, the report is larger than the limit set below.
    const Run free = velmarident(arguments);
    QVERIFY2(free.exitCode == 0, qPrintable(free.err));
    QVERIFY(QFileInfo(out).size() > limitKib * 1024 + 1024);
    QVERIFY(QFile::remove(out));

    // The signal is the default one, as a shell gives it.
    const Run limited = velmarident(arguments, [limitKib] {
        struct rlimit limit {
        };
        limit.rlim_cur = limit.rlim_max = rlim_t(limitKib) * 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
    });
    QCOMPARE(limited.exitCode, 2);
    QVERIFY2(limited.err.contains(
                 QStringLiteral("velmarident: Невозможно записать файл \"%1\"%2").arg(out, reason)),
             qPrintable(limited.err));
    for (const QString &line : limited.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        QVERIFY2(line.startsWith(QLatin1String("velmarident: ")), qPrintable(limited.err));
    QVERIFY(!QFile::exists(out));
    QCOMPARE(QDir(m_dir.path())
                 .entryList({QStringLiteral("limited.*"), QStringLiteral(".velmar-export-*")},
                            QDir::Files | QDir::Hidden),
             QStringList());
}

// An XLSX or TIFF export killed (kill -9) at a chosen system call: its
// temporary file, and the folder of libxlsxwriter's own temporary files,
// are gone after the next start of the tool (any command) or after the next
// export into that folder, and the target is absent until an export ends.
void TestCliReport::killedExportLeavesNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("syscall");
    QTest::addColumn<int>("when");
    QTest::addColumn<bool>("thenExport"); // else a start of the tool
    for (const bool thenExport : {false, true}) {
        const char *then = thenExport ? "next export" : "next start";
        // libxlsxwriter makes and unlinks a temporary file per part; the
        // first sync is that of the note of the folder.
        QTest::addRow("xlsx: library's temporary, %s", then) << "out.xlsx"
                                                             << "unlink" << 1 << thenExport;
        QTest::addRow("xlsx: copying into place, %s", then) << "out.xlsx"
                                                            << "fdatasync" << 2 << thenExport;
        QTest::addRow("tif: copying into place, %s", then) << "out.tif"
                                                           << "fdatasync" << 2 << thenExport;
    }
}

void TestCliReport::killedExportLeavesNothing()
{
    QFETCH(QString, file);
    QFETCH(QString, syscall);
    QFETCH(int, when);
    QFETCH(bool, thenExport);
    QFETCH_GLOBAL(QString, location);
    if (location == LocatedCatalogue::server())
        QSKIP("the export's files are the same on both locations");
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    QVERIFY2(!strace.isEmpty(), "strace (tools/debian-packages.txt) kills at a system call");
    QTemporaryDir folder;
    const QString out = folder.filePath(file);
    const QStringList report{QStringLiteral("report"),
                             QStringLiteral("result"),
                             QStringLiteral("--type"),
                             Diesel,
                             path(QStringLiteral("diesel.chr")),
                             QStringLiteral("-o"),
                             out};
    QProcess killed;
    killed.start(
        strace,
        QStringList{"-f", "-qq", "-o", "/dev/null", "-e",
                    QStringLiteral("inject=%1:signal=SIGKILL:when=%2").arg(syscall).arg(when),
                    VELMARIDENT_EXE, "--db", m_location}
            + report);
    QVERIFY(killed.waitForFinished(120000));
    if (killed.readAllStandardError().contains("ptrace"))
        QSKIP("strace may not trace here");
    QVERIFY2(killed.exitCode() != 0, "the export was not killed: no such system call");
    const auto leftovers = [&folder] {
        return QDir(folder.path())
            .entryList({QStringLiteral(".velmar-*")}, QDir::AllEntries | QDir::Hidden);
    };
    QVERIFY2(!leftovers().isEmpty(), "the kill came where nothing is left");
    QVERIFY(!QFileInfo::exists(out));

    const Run next = thenExport ? velmarident(report) : velmarident({QStringLiteral("--version")});
    QVERIFY2(next.exitCode == 0, qPrintable(next.err));
    QCOMPARE(leftovers(), QStringList());
    QCOMPARE(QFileInfo::exists(out), thenExport);
}

// A temporary file of an export that is still running (its process lives) is
// never touched by a start or by another export into that folder; one of a
// process that is gone is removed.
void TestCliReport::liveExportsTemporariesKept()
{
    QFETCH_GLOBAL(QString, location);
    if (location == LocatedCatalogue::server())
        QSKIP("the export's files are the same on both locations");
    // This test's own process stands for the live export.
    QFile stat(QStringLiteral("/proc/self/stat"));
    QVERIFY(stat.open(QIODevice::ReadOnly));
    const QByteArray text = stat.readAll();
    const QByteArray start = text.mid(text.lastIndexOf(')') + 2).split(' ').value(19);
    QVERIFY(!start.isEmpty());
    QString host = QSysInfo::machineHostName();
    host.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.]")), QStringLiteral("_"));
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString live = QStringLiteral(".velmar-export-%1-%2-%3-AbCdEf.tmp")
                             .arg(host, pid, QString::fromLatin1(start));
    // The same process id with another start time: a process that is gone.
    const QString gone = QStringLiteral(".velmar-export-%1-%2-%3-AbCdEf.tmp")
                             .arg(host, pid, QString::number(start.toLongLong() + 1));
    const QString goneFolder = QStringLiteral(".velmar-library-%1-%2-1-AbCdEf").arg(host, pid);
    QTemporaryDir folder;
    for (const QString &name : {live, gone}) {
        QFile temporary(folder.filePath(name));
        QVERIFY(temporary.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(folder.path()).mkdir(goneFolder));
    const Run run = velmarident({QStringLiteral("report"), QStringLiteral("catalogue"),
                                 QStringLiteral("--type"), Diesel, QStringLiteral("-o"),
                                 folder.filePath(QStringLiteral("out.xlsx"))});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{live, QStringLiteral("out.xlsx")}));
}

// A PDF or GIF report with less memory than it needs (ulimit -v): the tool
// ends with the out-of-memory message and exit 2 and leaves nothing, never
// a crash inside Qt (a picture Qt could not allocate painted on, a PDF
// engine or fontconfig using a failed allocation) nor a wait for a helper
// thread the system could not start. Limits are counted down from the least
// with which the report is written, so they hold on any machine; at each of
// them the report either fails cleanly or, where it still fits, is written
// whole.
void TestCliReport::shortOfMemory_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("belowMib"); // below the least that writes the report
    for (const char *file : {"short.pdf", "short.gif"}) {
        for (const int below : {4, 12, 20, 28, 36})
            QTest::addRow("%s, %d MiB short", file, below) << QString::fromLatin1(file) << below;
    }
}

void TestCliReport::shortOfMemory()
{
    QFETCH(QString, file);
    QFETCH(int, belowMib);
    QFETCH_GLOBAL(QString, location);
    if (location == LocatedCatalogue::server())
        QSKIP("the drawing is the same on both locations");
    if (const QString reason = MemoryLimit::unavailable(); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    QTemporaryDir folder;
    const QString out = folder.filePath(file);
    const QStringList arguments{QStringLiteral("--db"),
                                m_location,
                                QStringLiteral("report"),
                                QStringLiteral("result"),
                                QStringLiteral("--type"),
                                Diesel,
                                QStringLiteral("--range"),
                                QStringLiteral("all"),
                                path(QStringLiteral("diesel.chr")),
                                QStringLiteral("-o"),
                                out};
    const qint64 least = MemoryLimit::least(QStringLiteral(VELMARIDENT_EXE), arguments);
    QVERIFY(least > 0);
    for (const QString &name :
         QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        QVERIFY(QDir(folder.path()).remove(name));

    const MemoryLimit::Run run =
        MemoryLimit::run(least - belowMib * 1024, QStringLiteral(VELMARIDENT_EXE), arguments);
    const QStringList left =
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (run.exitCode == 0) {
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QVERIFY(!left.isEmpty());
        return;
    }
    QVERIFY2(run.exitCode == 2,
             qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err)));
    QVERIFY2(run.err.contains(QStringLiteral(
                 "velmarident: Недостаточно памяти: команда прервана, её результат не записан")),
             qPrintable(run.err));
    QCOMPARE(left, QStringList());
}

void TestCliReport::reportProgramFound_data()
{
    QTest::addColumn<bool>("copied");
    // A link elsewhere to the tool (as a user's ~/bin may hold) still finds the
    // report program beside the tool itself.
    QTest::newRow("through a link") << false;
    // A tool copied alone has no report program beside it: it says so, and
    // writes nothing.
    QTest::newRow("copied alone") << true;
}

void TestCliReport::reportProgramFound()
{
    QFETCH(bool, copied);
    const QString folder = path(QStringLiteral("elsewhere-%1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const QString program = QDir(folder).filePath(QStringLiteral("velmarident"));
    QFile::remove(program);
    if (copied)
        QVERIFY(QFile::copy(QStringLiteral(VELMARIDENT_EXE), program));
    else
        QVERIFY(QFile::link(QStringLiteral(VELMARIDENT_EXE), program));
    const QString out = path(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
    QFile::remove(out);
    const Run run = velmarident({QStringLiteral("report"), QStringLiteral("catalogue"),
                                 QStringLiteral("--type"), Diesel, QStringLiteral("-o"), out},
                                nullptr, program);
    if (!copied) {
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(isPdf(out));
        return;
    }
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err, QStringLiteral("velmarident: cannot start %1: No such file or directory\n")
                          .arg(QDir(folder).filePath(QStringLiteral("velmarident-report"))));
    QVERIFY(!QFileInfo::exists(out));
}

QTEST_GUILESS_MAIN(TestCliReport)
#include "test_clireport.moc"
