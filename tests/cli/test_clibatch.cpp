// velmarident identify on a day's folder: folders walked, the summary table
// read back with Python's csv module and openpyxl, the JSON lines checked
// against their documented schema, a failed write leaving yesterday's table,
// and the exit codes of a batch. Every case runs on a catalogue file and on a
// catalogue on a PostgreSQL server.
#include "chromwriter.h"
#include "fullfilesystem.h"
#include "locatedcatalogue.h"
#include "recordfields.h"
#include "scripteddialogs.h"
#include "serveraddress.h"
#include "tdbmodule.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ChromWriter;

// Every test function runs once for each location row added by initTestCase_data. init gives each
// run its own fresh filled catalogue, while the day's folder made in initTestCase is shared by all
// of them.
class TestCliBatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();

    void folderWalk_data();
    void folderWalk();
    void listsFromPipes_data();
    void listsFromPipes();
    void csvSummary();
    void xlsxSummary();
    void failedWriteKeepsEarlierTable_data();
    void failedWriteKeepsEarlierTable();
    void jsonOfEveryStatusFitsSchema();
    void formulaLookingTextsStayText();
    void exitCodes_data();
    void exitCodes();
    void fullStandardOutput();
    // Adds types to the case's catalogue.
    void everyType();

private:
    // exitCode stays -1 when the tool times out or does not exit normally. out is kept as bytes
    // because tests split it into JSON lines or compare it byte for byte.
    struct Run {
        int exitCode = -1;
        QByteArray out;
        QString err;
    };
    // With outputFile set, stdout goes to that file and out stays empty.
    Run run(const QStringList &args, const QByteArray &input = {}, const QString &outputFile = {});
    QJsonObject python(const QStringList &args);
    // The same directory is the tool's working directory in run, so relative paths such as
    // "day/a.chr" in the arguments resolve to these files.
    QString day(const QString &relative) const { return m_dir.filePath(relative); }
    static QByteArray sha256(const QString &path);
    // A and B identified with concentrations a and b.
    static ChromImage chromImage(double a, double b, int version = 14, bool brokenMethod = false);
    // version 14 is the default; the JSON schema test passes 13 to get an "obsolete" file.
    static QByteArray chromBytes(double a, double b, int version = 14, bool brokenMethod = false)
    {
        return chromImage(a, b, version, brokenMethod).write();
    }
    static void put(const QString &path, const QByteArray &bytes);

    // The catalogue as the run's facts name it: a file's full path, a server's address.
    QString catalogueName() const
    {
        // A file is named by its absolute path, because the tool records a file catalogue under
        // its full path even when given a relative one.
        return ServerAddress::isServer(m_location) ? m_location
                                                   : QFileInfo(m_location).absoluteFilePath();
    }

    // Replaced in init for each test; resetting the unique_ptr destroys the previous test's
    // catalogue.
    std::unique_ptr<LocatedCatalogue> m_catalogue;
    QString m_location; // the case's own copy of the catalogue
    // One temporary directory for the whole test case: the outputs of one test are still there
    // during the next.
    QTemporaryDir m_dir;
    // Found once in initTestCase; python() and the schema checks all use it.
    QString m_python;
};

void TestCliBatch::initTestCase_data()
{
    // Adds the global "location" column that init reads with QFETCH_GLOBAL.
    LocatedCatalogue::addLocations();
}

void TestCliBatch::initTestCase()
{
    // Debian's Python, which has the packaged readers, before any other on the path.
    m_python = QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                   ? QStringLiteral("/usr/bin/python3")
                   : QStandardPaths::findExecutable(QStringLiteral("python3"));
    QVERIFY2(!m_python.isEmpty(), "python3 reads the written files back");
    // Builds the catalogue content through TDBModule on a file. Type Бензины has two grades:
    // Широкий, with A from 0 to 10 and Z from 0 to 0, and Узкий, with A from 6 to 10 and B from 1
    // to 3. A ScriptedDialogs object lives for the whole fill, created before the module.
    LocatedCatalogue::fill([](const QString &file) {
        ScriptedDialogs dialogs;
        TDBModule module(file);
        const int theme = module.InsertTheme(QStringLiteral("Бензины"), {});
        const int wide = module.InsertMix(QStringLiteral("Широкий"), {}, theme);
        module.InsertComponent(wide, 0, 10, QStringLiteral("A"), QStringLiteral("А"), false, false);
        module.InsertComponent(wide, 0, 0, QStringLiteral("Z"), QStringLiteral("Z"), false, false);
        const int narrow = module.InsertMix(QStringLiteral("Узкий"), {}, theme);
        module.InsertComponent(narrow, 6, 10, QStringLiteral("A"), QStringLiteral("А"), false,
                               false);
        module.InsertComponent(narrow, 1, 3, QStringLiteral("B"), QStringLiteral("Б"), false,
                               false);
    });

    // The day: two folders deep, Cyrillic and blanks in the names, an
    // extension in capitals, a file that is no chromatogram by its name.
    put(day("day/a.chr"), chromBytes(20, 2));            // no grade: A above both ranges
    // The first 20000 bytes of a whole chromatogram, which holds 10000 signal points.
    put(day("day/b.chr"), chromBytes(8, 2).left(20000)); // cut short
    put(day("day/notes.txt"), "not a chromatogram");
    QVERIFY(QDir().mkpath(day("day/пустая папка")));
    put(day("day/Смена 1/проба 1.chr"), chromBytes(8, 2)); // both grades, "Узкий" exactly
    put(day("day/Смена 1/вложенная/глубже.CHR"), chromBytes(1, 0.5)); // "Широкий" only
}

void TestCliBatch::init()
{
    // Skipped, not failed, when the location cannot be used here, for example when no server is
    // reachable.
    QFETCH_GLOBAL(QString, location);
    if (const QString reason = LocatedCatalogue::unavailable(location); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    // Content::Filled gives the test its own copy with the content built in initTestCase, so a
    // test that adds types (everyType) leaves the other tests' catalogues unchanged.
    m_catalogue = std::make_unique<LocatedCatalogue>(location, LocatedCatalogue::Content::Filled);
    m_location = m_catalogue->path();
}

ChromImage TestCliBatch::chromImage(double a, double b, int version, bool brokenMethod)
{
    // The method holds components A and B, in that order. addIdent indexes them as 0 and 1 below.
    MethodImage method;
    method.addComp(QStringLiteral("A"));
    method.addComp(QStringLiteral("B"));
    // iNum_PointAll of the first component is set to 100000000, far beyond the 10000 points of
    // signal written.
    if (brokenMethod) // the first component claims more points than the file holds
        method.comps[0].grad.iNum_PointAll = 100000000;
    ChromImage image;
    image.setMethod(method);
    image.header.bChrom_Version = rec::Byte(version);
    // Header texts that test the writers: a ";" that CSV must quote, and double quotes that CSV
    // must double.
    SetRecordText(image.header.szProbaPlace, QStringLiteral("Резервуар; 3"));
    SetRecordText(image.header.szProba, QStringLiteral("Партия \"7\""));
    SetRecordText(image.header.szNameMan, QStringLiteral("Петров П.П."));
    image.header.dtDateTime = ToRecordDateTime(QDateTime(QDate(2026, 1, 15), QTime(10, 30, 5)));
    // 10000 points, each with the value 7.
    image.signal = {std::vector<rec::Integer>(10000, 7)};
    // Each component is identified with its concentration repeated in all four value slots.
    image.addIdent(0, a, a, a, a);
    image.addIdent(1, b, b, b, b);
    // Called last, after the method, signal and identifications are set.
    image.syncCounts();
    return image;
}

void TestCliBatch::put(const QString &path, const QByteArray &bytes)
{
    // Parent folders are created first, so a nested path such as "day/Смена
    // 1/вложенная/глубже.CHR" needs no separate mkpath.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // qFatal ends the whole run: without its input files, no later check would mean anything.
    if (!writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray TestCliBatch::sha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Lowercase hex as bytes. The tests compare it with the tool's SHA-256 column after toLatin1;
    // an unreadable file gives an empty array, which matches no hash.
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

TestCliBatch::Run TestCliBatch::run(const QStringList &args, const QByteArray &input,
                                    const QString &outputFile)
{
    QProcess process;
    // Relative paths in the arguments, and the tool's relative output names such as "out.csv",
    // resolve inside the temporary directory.
    process.setWorkingDirectory(m_dir.path());
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(QStringLiteral(VELMARIDENT_EXE),
                  QStringList{QStringLiteral("--db"), m_location} + args);
    // The input is written, then the write channel is closed so the tool reads end-of-file.
    // Without closeWriteChannel, "--files-from -" would wait for more lines until the timeout.
    process.write(input);
    process.closeWriteChannel();
    Run result;
    // After 60000 ms the tool is killed, and the result keeps exitCode -1 and empty output.
    if (!process.waitForFinished(60000)) {
        process.kill();
        return result;
    }
    // A crash also yields -1, so it never looks like one of the tool's own exit codes.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QJsonObject TestCliBatch::python(const QStringList &args)
{
    QProcess process;
    // READBACK_PY takes a mode ("csv", "xlsx", "schema") and a file, and prints its findings as
    // one JSON object.
    process.start(m_python, QStringList{QStringLiteral(READBACK_PY)} + args);
    // A failed or hung script leaves its stderr in the test log and returns an empty object. The
    // checks that follow then fail on missing values rather than crash.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning("%s", process.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

void TestCliBatch::folderWalk_data()
{
    // args follow the fixed "identify --type Бензины --json"; input goes to stdin; files is the
    // expected order of the "file" fields.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("files");
    // notes.txt and the empty folder add nothing: only names ending in .chr count.
    QTest::newRow("a folder: its own *.chr in name order")
        << QStringList{"day"} << QByteArray() << QStringList{"day/a.chr", "day/b.chr"};
    QTest::newRow("-r: sub-folders after the folder's own files, the extension in any case")
        << QStringList{"-r", "day/"} << QByteArray()
        << QStringList{"day/a.chr", "day/b.chr", "day/Смена 1/проба 1.chr",
                       "day/Смена 1/вложенная/глубже.CHR"};
    // Explicit files keep their place ahead of what a folder yields, and each file is processed
    // once, as given.
    QTest::newRow("--recursive from a sub-folder, files before it kept as given")
        << QStringList{"--recursive", "day/a.chr", "day/Смена 1"} << QByteArray()
        << QStringList{"day/a.chr", "day/Смена 1/проба 1.chr", "day/Смена 1/вложенная/глубже.CHR"};
    QTest::newRow("--files-from -: one path a line, CR LF and empty lines too")
        << QStringList{"--files-from", "-"}
        << QByteArray("day/Смена 1/проба 1.chr\r\n\nday/a.chr\n")
        << QStringList{"day/Смена 1/проба 1.chr", "day/a.chr"};
    QTest::newRow("after --, a name like an option is a path")
        << QStringList{"--", "day/a.chr"} << QByteArray() << QStringList{"day/a.chr"};
}

void TestCliBatch::folderWalk()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, files);
    // --json prints one object per processed file, each on its own line, with "file" as the path
    // it was given or found under.
    const Run r = run(QStringList{"identify", "--type", "Бензины", "--json"} + args, input);
    QStringList found;
    for (const QByteArray &line : r.out.split('\n'))
        if (!line.isEmpty())
            found << QJsonDocument::fromJson(line).object().value("file").toString();
    QCOMPARE(found, files);
    // Rows that include b.chr, the cut file, end with a nonzero unusable count; all rows end their
    // summary line with " unusable".
    QVERIFY2(r.err.endsWith(QStringLiteral(" unusable\n")), qPrintable(r.err));
}

void TestCliBatch::listsFromPipes_data()
{
    // The tool runs under bash in the day's folder: "$0" is the tool, "$1" the
    // catalogue.
    QTest::addColumn<QString>("shell");
    // The tool's exit code through exec; 2 means the list itself was refused.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("message"); // on stderr; empty for none
    const QString identify =
        QStringLiteral("exec \"$0\" --db \"$1\" identify --type Бензины --json --files-from ");
    const QStringList both{"day/a.chr", "day/Смена 1/проба 1.chr"};
    QTest::newRow("process substitution")
        << identify + "<(printf 'day/a.chr\\nday/Смена 1/проба 1.chr\\n')" << 0 << both
        << QString();
    QTest::newRow("process substitution, the writer late")
        << identify + "<(sha256sum \"$0\" >/dev/null; printf 'day/a.chr\\nday/Смена 1/проба 1.chr')"
        << 0 << both << QString();
    QTest::newRow("a FIFO")
        << "mkfifo list.fifo && { printf 'day/a.chr\\nday/Смена 1/проба 1.chr\\n' "
           ">list.fifo & } && "
               + identify + "list.fifo"
        << 0 << both << QString();
    QTest::newRow("standard input from /dev/zero: no hang")
        << identify + "- </dev/zero" << 2 << QStringList()
        << "standard input: строка 1 длиннее любого пути (больше 4096 байт)";
    QTest::newRow("a line longer than any path")
        << "printf 'day/a.chr\\n%05000d\\n' 0 >long.txt && " + identify + "long.txt" << 2
        << QStringList() << "long.txt: строка 2 длиннее любого пути";
    QTest::newRow("a zero byte") << "printf 'day/a.chr\\n\\0x\\n' >zero.txt && " + identify
                                        + "zero.txt"
                                 << 2 << QStringList()
                                 << "zero.txt: строка 2 содержит нулевой байт";
}

void TestCliBatch::listsFromPipes()
{
    QFETCH(QString, shell);
    QFETCH(int, exitCode);
    QFETCH(QStringList, files);
    QFETCH(QString, message);
    // m_dir is shared by every row, and mkfifo fails if the name already exists, so a FIFO left by
    // an earlier run is removed.
    QFile::remove(day(QStringLiteral("list.fifo")));
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    // bash -c treats the arguments after the script as $0 and $1, so the script reaches the tool
    // and the catalogue without quoting them into the text.
    process.start(QStringLiteral("/bin/bash"),
                  {QStringLiteral("-c"), shell, QStringLiteral(VELMARIDENT_EXE), m_location});
    QVERIFY2(process.waitForFinished(60000), "the list is never read to its end");
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == exitCode,
             qPrintable(err));
    QStringList found;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            found << QJsonDocument::fromJson(line).object().value("file").toString();
    QCOMPARE(found, files);
    if (!message.isEmpty())
        QVERIFY2(err.contains(QStringLiteral("velmarident: ") + message), qPrintable(err));
}

void TestCliBatch::csvSummary()
{
    // -r on "day" walks four chromatograms: a.chr (no grade), b.chr (cut), проба 1.chr and
    // глубже.CHR (both graded). Their counts are 2, 1 and 1.
    const Run r = run({"identify", "--type", "Бензины", "-r", "--summary", "out.csv", "day"});
    QCOMPARE(r.exitCode, 2); // the cut file
    QVERIFY2(r.err.endsWith(
                 QStringLiteral("velmarident: 4 files: 2 graded, 1 without a grade, 1 unusable\n")),
             qPrintable(r.err));
    const QJsonObject csv = python({"csv", day("out.csv")});
    // The reader reports a byte-order mark and CRLF line ends; rows are the parsed cells.
    QVERIFY(csv.value("bom").toBool());
    QVERIFY(csv.value("crlf").toBool());
    const QJsonArray rows = csv.value("rows").toArray();
    // The header row plus one row for each of the four files, in walk order.
    QCOMPARE(rows.size(), 5);
    const auto field = [&](int row, int column) { return rows[row].toArray()[column].toString(); };
    const QStringList header{"Файл",
                             "Время анализа",
                             "Оператор",
                             "Место отбора",
                             "Проба",
                             "Тип",
                             "Ближайший сорт",
                             "№ сорта",
                             "СКО",
                             "Подходящих сортов",
                             "Другие подходящие сорта",
                             "Состояние",
                             "SHA-256",
                             "Ближайший сорт (не подходит)",
                             "Не выполнено",
                             "Версия программы",
                             "Каталог",
                             "Ревизия каталога",
                             "Отпечаток каталога",
                             "Пользователь",
                             "Начало",
                             "Командная строка"};
    // The header names 22 columns, indexed 0 to 21 in the checks below.
    QCOMPARE(rows[0].toVariant().toStringList(), header);

    // No grade: the header's facts, no closest grade, the status in words.
    QCOMPARE(field(1, 0), QStringLiteral("day/a.chr"));
    QCOMPARE(field(1, 1), QStringLiteral("15.01.2026 10:30:05"));
    QCOMPARE(field(1, 2), QStringLiteral("Петров П.П."));
    QCOMPARE(field(1, 3), QStringLiteral("Резервуар; 3")); // quoted for the ";"
    QCOMPARE(field(1, 4), QStringLiteral("Партия \"7\""));
    QCOMPARE(field(1, 6), QString());
    // Column 9 is the number of matching grades; none match here.
    QCOMPARE(field(1, 9), QStringLiteral("0"));
    QCOMPARE(field(1, 11), QStringLiteral("Подходящих сортов нет"));
    QCOMPARE(field(1, 12).toLatin1(), sha256(day("day/a.chr")));
    // Both grades miss by A's whole upper bound: the first in the grade list.
    QCOMPARE(field(1, 13), QStringLiteral("Широкий"));
    // In Russian: A at 20 % against a norm of 0–10, 10 above it.
    QCOMPARE(field(1, 14), QStringLiteral("А 20 % при норме 0–10 (выше на 10)"));

    // The cut file is a row too, with its own message.
    QCOMPARE(field(2, 0), QStringLiteral("day/b.chr"));
    // The message gives the byte where the file ends, 20000, and the expected total after "из".
    QVERIFY2(field(2, 11).startsWith(
                 QStringLiteral("Ошибка приема хроматограммы: файл обрывается на байте 20000 из ")),
             qPrintable(field(2, 11)));
    QCOMPARE(field(2, 12).toLatin1(), sha256(day("day/b.chr")));
    // Not the header of the file before it: a cut file has none to show.
    QCOMPARE(field(2, 1), QString());
    QCOMPARE(field(2, 2), QString());

    // Both grades match; the exact one is the closest, the other listed.
    QCOMPARE(field(3, 0), QStringLiteral("day/Смена 1/проба 1.chr"));
    // A=8 and B=2 are the middles of Узкий's A 6–10 and B 1–3, so its deviation is 0. Широкий also
    // matches but is farther, so it appears only among the other matching grades.
    QCOMPARE(field(3, 6), QStringLiteral("Узкий"));
    // Узкий is the second grade of the type.
    QCOMPARE(field(3, 7), QStringLiteral("2"));
    QCOMPARE(field(3, 8), QStringLiteral("0"));
    QCOMPARE(field(3, 9), QStringLiteral("2"));
    QCOMPARE(field(3, 10), QStringLiteral("Широкий"));
    QCOMPARE(field(3, 11), QStringLiteral("ok"));
    QCOMPARE(field(3, 13), QString()); // a grade matches: nothing to explain
    QCOMPARE(field(3, 14), QString());

    // sqrt((1 - 5)² / 2) with the decimal comma.
    QCOMPARE(field(4, 6), QStringLiteral("Широкий"));
    // глубже.CHR has A=1 and B=0.5. Широкий's middles are A 5 and Z 0, and B is not one of its
    // components: sqrt(((1−5)² + (0−0)²)/2) = sqrt(8) ≈ 2.828. Узкий fails, since A needs at least
    // 6.
    QCOMPARE(field(4, 8), QStringLiteral("2,8284271247461903")); // every digit it needs

    // The run's facts on every row.
    QVERIFY(!field(4, 15).isEmpty());
    QCOMPARE(field(4, 16), catalogueName());
    QVERIFY(field(4, 17).toLongLong() > 0); // the catalogue's revision
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(field(4, 18)).hasMatch());
    QVERIFY(!field(4, 19).isEmpty());
    QVERIFY(QDateTime::fromString(field(4, 20), Qt::ISODate).isValid());
    QVERIFY2(
        field(4, 21).endsWith(QStringLiteral("identify --type Бензины -r --summary out.csv day")),
        qPrintable(field(4, 21)));
}

void TestCliBatch::xlsxSummary()
{
    // An upper-case extension still selects the XLSX writer.
    const Run r = run({"identify", "--type", "Бензины", "-r", "--summary", "out.XLSX", "day"});
    QCOMPARE(r.exitCode, 2);
    const QJsonObject book = python({"xlsx", day("out.XLSX")});
    QCOMPARE(book.value("sheets").toVariant().toStringList(),
             (QStringList{"Результаты", "Сведения"}));
    QVERIFY(book.value("header_bold").toBool());
    // The freeze at A2 keeps the header row in view. The filter covers columns A to O (15 columns)
    // and rows 1 to 5: the header and four files.
    QCOMPARE(book.value("freeze").toString(), QStringLiteral("A2"));
    QCOMPARE(book.value("autofilter").toString(), QStringLiteral("A1:O5"));
    const QJsonArray rows = book.value("rows").toArray();
    QCOMPARE(rows.size(), 5);
    const auto cell = [&](int row, int column) { return rows[row].toArray()[column].toObject(); };
    QCOMPARE(cell(0, 7).value("value").toString(), QStringLiteral("№ сорта"));
    // Times are dates, numbers are numbers.
    QCOMPARE(cell(1, 1).value("type").toString(), QStringLiteral("datetime"));
    QCOMPARE(cell(1, 1).value("value").toString(), QStringLiteral("2026-01-15T10:30:05"));
    QCOMPARE(cell(1, 9).value("type").toString(), QStringLiteral("number"));
    QCOMPARE(cell(1, 9).value("value").toDouble(), 0.0);
    QCOMPARE(cell(3, 7).value("type").toString(), QStringLiteral("number"));
    QCOMPARE(cell(3, 7).value("value").toDouble(), 2.0);
    QCOMPARE(cell(4, 8).value("type").toString(), QStringLiteral("number"));
    // Stored in full: sqrt(8) needs 17 significant digits to read back as itself
    // (QCOMPARE of doubles would let the last digit go).
    QVERIFY2(cell(4, 8).value("value").toDouble() == std::sqrt(8.0),
             qPrintable(QString::number(cell(4, 8).value("value").toDouble(), 'g', 17)));
    QCOMPARE(cell(3, 0).value("value").toString(), QStringLiteral("day/Смена 1/проба 1.chr"));
    QCOMPARE(cell(3, 10).value("value").toString(), QStringLiteral("Широкий"));
    QVERIFY(cell(2, 11).value("value").toString().startsWith(
        QStringLiteral("Ошибка приема хроматограммы: файл обрывается на байте 20000 из ")));
    QCOMPARE(cell(2, 12).value("value").toString().toLatin1(), sha256(day("day/b.chr")));
    // The file column is as wide as its longest name, the hash column as the hash.
    const QJsonObject widths = book.value("widths").toObject();
    // The longest file name, "day/Смена 1/вложенная/глубже.CHR", is 32 characters. Column M holds
    // the 64-character hex hash.
    QVERIFY(widths.value("A").toDouble() >= 32);
    QVERIFY(widths.value("M").toDouble() >= 64);

    // The second sheet holds the run's facts as eight name and value pairs; the checks use entries
    // 2, 4 and 7.
    const QJsonArray facts = book.value("facts").toArray();
    QCOMPARE(facts.size(), 8);
    QCOMPARE(facts[2].toArray()[0].toString(), QStringLiteral("Каталог"));
    QCOMPARE(facts[2].toArray()[1].toString(), catalogueName());
    QCOMPARE(facts[4].toArray()[0].toString(), QStringLiteral("Отпечаток каталога"));
    QCOMPARE(facts[7].toArray()[0].toString(), QStringLiteral("Командная строка"));
}

void TestCliBatch::failedWriteKeepsEarlierTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("CSV") << "day.csv";
    QTest::newRow("XLSX") << "day.xlsx";
}

void TestCliBatch::failedWriteKeepsEarlierTable()
{
    QFETCH(QString, name);
    // Makes a small file system that can be filled on demand; the test is skipped where that is
    // not possible.
    FullFileSystem full(8 * 1024);
    if (!full.usable())
        QSKIP("no way to fill a file system here");
    const QString target = QDir(full.folder()).filePath(name);
    // Yesterday's table is written before engage() fills the space, so it exists in full before
    // the failed write.
    put(target, "yesterday's table");
    full.engage();
    // Hundreds of rows do not fit into what is left.
    QByteArray list;
    // 400 copies of the same good file: every one is identified, but the 400-row table does not
    // fit.
    for (int i = 0; i < 400; ++i)
        list += "day/Смена 1/проба 1.chr\n";
    const Run r =
        run({"identify", "--type", "Бензины", "--files-from", "-", "--summary", target}, list);
    // A failed summary makes the run fail even though all 400 files were graded. The error,
    // starting with Russian "Невозможно ", comes before the count line.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QStringLiteral("Невозможно ")), qPrintable(r.err));
    QVERIFY2(
        r.err.endsWith(QStringLiteral("400 files: 400 graded, 0 without a grade, 0 unusable\n")),
        qPrintable(r.err));
    QFile earlier(target);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    // The earlier table must be intact, so the tool must not write the new table over it in place.
    QCOMPARE(earlier.readAll(), QByteArray("yesterday's table"));
    // Nothing half-written is left beside it.
    QCOMPARE(QDir(full.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void TestCliBatch::jsonOfEveryStatusFitsSchema()
{
    // Version 13 should be reported as "obsolete", and the broken method as "method_failed".
    put(day("odd/old.chr"), chromBytes(8, 2, 13));
    put(day("odd/method.chr"), chromBytes(8, 2, 14, true));
    // Four bytes of text: "not_a_chromatogram".
    put(day("odd/tiny.chr"), "junk");
    // Cut inside its header: the header's own size says more was written.
    put(day("odd/headcut.chr"), chromBytes(8, 2, 14).left(100));
    const QString output = day("lines.json");
    // Nine inputs in a fixed order, including a missing path and /dev/null, which is not a regular
    // file. The JSON lines go to a file for the schema check.
    const Run r = run({"identify", "--type", "Бензины", "--json", "day/Смена 1/проба 1.chr",
                       "day/a.chr", "day/b.chr", "odd/old.chr", "odd/method.chr", "odd/tiny.chr",
                       "odd/headcut.chr", "odd/missing.chr", "/dev/null"},
                      {}, output);
    QCOMPARE(r.exitCode, 2);
    QProcess check;
    check.start(m_python, {QStringLiteral(READBACK_PY), QStringLiteral("schema"),
                           QStringLiteral(SCHEMA_JSON), output});
    QVERIFY(check.waitForFinished(60000));
    const QString said = QString::fromUtf8(check.readAllStandardOutput());
    QVERIFY2(check.exitCode() == 0, qPrintable(said));
    // "ok 9": all nine lines were found valid against SCHEMA_JSON.
    QCOMPARE(said.trimmed(), QStringLiteral("ok 9"));

    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Index by index these match the arguments above: b.chr and the header-cut file are both
    // "truncated". The graded and no-grade lines have an empty code.
    const QStringList statuses{"graded",   "no_grade", "unusable", "unusable", "unusable",
                               "unusable", "unusable", "unusable", "unusable"};
    const QStringList codes{
        "",          "",        "truncated", "obsolete", "method_failed", "not_a_chromatogram",
        "truncated", "missing", "not_a_file"};
    for (int i = 0; i < statuses.size(); ++i) {
        const QJsonObject line = QJsonDocument::fromJson(lines[i]).object();
        QCOMPARE(line.value("status").toString(), statuses[i]);
        QCOMPARE(line.value("code").toString(), codes[i]);
        // The message never repeats the file's name.
        const QString name = QFileInfo(line.value("file").toString()).fileName();
        QVERIFY2(!line.value("error").toString().contains(name), qPrintable(name));
    }
    const QJsonObject graded = QJsonDocument::fromJson(lines[0]).object();
    QCOMPARE(graded.value("file_sha256").toString().toLatin1(),
             sha256(day("day/Смена 1/проба 1.chr")));
    QCOMPARE(graded.value("closest").toObject().value("grade").toString(), QStringLiteral("Узкий"));
    QCOMPARE(graded.value("analysis_time").toString(), QStringLiteral("2026-01-15T10:30:05"));
    // A grade that does not match has no deviation.
    const QJsonObject noGrade = QJsonDocument::fromJson(lines[1]).object();
    // a.chr matches no grade, so its first grade's "rms" must be null, not a number, and "matched"
    // must be false.
    QVERIFY(noGrade.value("grades").toArray()[0].toObject().value("rms").isNull());
    QCOMPARE(noGrade.value("grades").toArray()[0].toObject().value("matched").toBool(), false);
}

void TestCliBatch::formulaLookingTextsStayText()
{
    // Texts a spreadsheet would run as formulas: in the name, operator, place, sample.
    ChromImage image = chromImage(8, 2);
    // Each text starts with "=", "-", "@" or "+", which spreadsheets treat as the start of a
    // formula.
    SetRecordText(image.header.szNameMan, QStringLiteral("=1+2"));
    SetRecordText(image.header.szProbaPlace, QStringLiteral("-5"));
    SetRecordText(image.header.szProba, QStringLiteral("@SUM(A1)"));
    // The file name itself starts with "+".
    put(day("+7.chr"), image.write());
    const QStringList identify{"identify", "--type", "Бензины", "+7.chr", "--summary"};
    QCOMPARE(run(identify + QStringList{"formulas.csv"}).exitCode, 0);
    QCOMPARE(run(identify + QStringList{"formulas.xlsx"}).exitCode, 0);

    // CSV: an apostrophe before each; the numbers and the hash as they were.
    const QJsonArray rows = python({"csv", day("formulas.csv")}).value("rows").toArray();
    QCOMPARE(rows.size(), 2);
    const QJsonArray row = rows[1].toArray();
    // CSV puts an apostrophe before such texts so a spreadsheet keeps them as text.
    QCOMPARE(row[0].toString(), QStringLiteral("'+7.chr"));
    QCOMPARE(row[2].toString(), QStringLiteral("'=1+2"));
    QCOMPARE(row[3].toString(), QStringLiteral("'-5"));
    QCOMPARE(row[4].toString(), QStringLiteral("'@SUM(A1)"));
    // The deviation "0" is a number, not text, so it gets no apostrophe.
    QCOMPARE(row[8].toString(), QStringLiteral("0"));
    // The command-line column does not start with such a sign, so it is written without an
    // apostrophe.
    QVERIFY2(row[21].toString().startsWith(QStringLiteral("velmarident --db ")),
             qPrintable(row[21].toString()));

    // XLSX: the texts as they are, stored as text.
    const QJsonArray cells =
        python({"xlsx", day("formulas.xlsx")}).value("rows").toArray()[1].toArray();
    // texts is indexed by column; the empty entry at 1 only keeps columns 2 to 4 in place.
    const QStringList texts{"+7.chr", {}, "=1+2", "-5", "@SUM(A1)"};
    for (int c : {0, 2, 3, 4}) {
        QCOMPARE(cells[c].toObject().value("type").toString(), QStringLiteral("text"));
        QCOMPARE(cells[c].toObject().value("value").toString(), texts[c]);
    }

    // The CSV opened as a Russian-locale spreadsheet would: LibreOffice, where installed.
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        QSKIP("no LibreOffice here to open the CSV");
    QProcess convert;
    convert.setWorkingDirectory(m_dir.path());
    // -env:UserInstallation gives LibreOffice its own profile inside the temporary directory, so
    // the conversion needs no existing user profile.
    convert.start(office,
                  {QStringLiteral("-env:UserInstallation=file://") + day("office-profile"),
                   QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:59,34,76,1,,1049"),
                   QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
                   QStringLiteral("--outdir"), day("office"), day("formulas.csv")});
    QVERIFY(convert.waitForFinished(120000));
    const QJsonArray opened =
        python({"xlsx", day("office/formulas.xlsx")}).value("rows").toArray()[1].toArray();
    // Besides the four formula-like texts, column 18 (the fingerprint) and column 19 (the user)
    // must also stay text when opened.
    for (int c : {0, 2, 3, 4, 18, 19})
        QCOMPARE(opened[c].toObject().value("type").toString(), QStringLiteral("text"));
    // Opened from CSV, the apostrophe stays visible in the value.
    QCOMPARE(opened[2].toObject().value("value").toString(), QStringLiteral("'=1+2"));
    QCOMPARE(opened[8].toObject().value("type").toString(), QStringLiteral("number"));
    QCOMPARE(opened[1].toObject().value("type").toString(), QStringLiteral("datetime"));
}

void TestCliBatch::exitCodes_data()
{
    // lastLine must end the last line of stderr. That line must also start with "velmarident: ",
    // which exitCodes checks.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("lastLine");
    const QStringList identify{"identify", "--type", "Бензины"};
    QTest::newRow("every file graded") << identify + QStringList{"day/Смена 1"} << 0
                                       << "1 files: 1 graded, 0 without a grade, 0 unusable";
    // A file without a grade is still a result: exit 0.
    QTest::newRow("a file without a grade") << identify + QStringList{"day/a.chr"} << 0
                                            << "1 files: 0 graded, 1 without a grade, 0 unusable";
    QTest::newRow("an unusable file")
        << identify + QStringList{"day"} << 2 << "2 files: 0 graded, 1 without a grade, 1 unusable";
    // A folder with no chromatograms exits 2 and says so.
    QTest::newRow("a folder without chromatograms")
        << identify + QStringList{"day/пустая папка"} << 2 << "no chromatogram files to identify";
    // Usage errors exit 1 and point to the command's help.
    QTest::newRow("unknown option")
        << identify + QStringList{"--fast", "day"} << 1 << "see velmarident identify --help";
    QTest::newRow("- as a path") << identify + QStringList{"-"} << 1
                                 << "see velmarident identify --help";
    QTest::newRow("summary of another kind")
        << identify + QStringList{"--summary", "out.ods", "day"} << 1
        << "see velmarident identify --help";
    // The summary cannot be written into a folder that does not exist, so the run exits 2. The
    // counts are still the last line, so the write error comes before them.
    QTest::newRow("summary into a missing folder")
        << identify + QStringList{"--summary", "nowhere/out.csv", "day/a.chr"} << 2
        << "1 files: 0 graded, 1 without a grade, 0 unusable";
    QTest::newRow("list file missing") << identify + QStringList{"--files-from", "list.txt"} << 2
                                       << "list.txt: No such file or directory";
    // A type name that matches no type exits 2 and suggests the nearest name.
    QTest::newRow("type that matches nothing")
        << QStringList{"identify", "--type", "Бензин", "day"} << 2 << "nearest: \"Бензины\"";
}

void TestCliBatch::exitCodes()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, lastLine);
    const Run r = run(args);
    QCOMPARE(r.exitCode, exitCode);
    // trimmed drops the final newline, and section(-1) takes the last line.
    const QString last = r.err.trimmed().section(QLatin1Char('\n'), -1);
    QVERIFY2(last.endsWith(lastLine), qPrintable(r.err));
    QVERIFY2(last.startsWith(QStringLiteral("velmarident: ")), qPrintable(r.err));
}

void TestCliBatch::fullStandardOutput()
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    // The second form passes the summary as "--summary=x.csv", so the text report goes to stdout.
    for (const char *format : {"--json", "--summary=x.csv"}) {
        const Run r = run({"identify", "--type", "Бензины", format, "day/a.chr"}, {},
                          QStringLiteral("/dev/full"));
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(QStringLiteral("standard output: No space left on device")),
                 qPrintable(r.err));
    }
}

void TestCliBatch::everyType()
{
    {
        // The module is closed at the end of the scope, before the tool opens the catalogue.
        TDBModule module(m_location);
        // "Узкий" once more: exactly as close as in "Бензины".
        const int copy = module.InsertTheme(QStringLiteral("Копия"), {});
        const int same = module.InsertMix(QStringLiteral("Тот же"), {}, copy);
        module.InsertComponent(same, 6, 10, QStringLiteral("A"), QStringLiteral("А"), false, false);
        module.InsertComponent(same, 1, 3, QStringLiteral("B"), QStringLiteral("Б"), false, false);
        // Fits much more, always farther from the middle.
        const int wide = module.InsertTheme(QStringLiteral("Широкие"), {});
        const int any = module.InsertMix(QStringLiteral("Любой"), {}, wide);
        module.InsertComponent(any, 0, 30, QStringLiteral("A"), QStringLiteral("А"), false, false);
        module.InsertComponent(any, 0, 30, QStringLiteral("B"), QStringLiteral("Б"), false, false);
    }
    // A=50 lies above every range in every type, including Широкие's 30.
    put(day("all/none.chr"), chromBytes(50, 2)); // A above every range
    const QString output = day("all.json");
    // --type all compares every type for each file. The cut b.chr makes the run exit 2.
    const Run r = run({"identify", "--type", "all", "--json", "day/Смена 1/проба 1.chr",
                       "day/a.chr", "all/none.chr", "day/b.chr"},
                      {}, output);
    QCOMPARE(r.exitCode, 2); // the cut file
    QVERIFY2(r.err.endsWith(QStringLiteral("4 files: 2 graded, 1 without a grade, 1 unusable\n")),
             qPrintable(r.err));
    QProcess check;
    check.start(m_python, {QStringLiteral(READBACK_PY), QStringLiteral("schema"),
                           QStringLiteral(SCHEMA_JSON), output});
    QVERIFY(check.waitForFinished(60000));
    QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());

    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    const auto line = [&](int i) { return QJsonDocument::fromJson(lines[i]).object(); };
    // The names of a line's grades, in the order the JSON lists them.
    const auto grades = [](const QJsonObject &o) {
        QStringList names;
        for (const QJsonValue &grade : o.value("grades").toArray())
            names << grade.toObject().value("grade").toString();
        return names;
    };
    // A tie: the first type in the list, the other named; its grades are the ones shown.
    QCOMPARE(line(0).value("type").toString(), QStringLiteral("Бензины"));
    QCOMPARE(line(0).value("tied_types").toVariant().toStringList(), QStringList{"Копия"});
    QCOMPARE(line(0).value("closest").toObject().value("grade").toString(),
             QStringLiteral("Узкий"));
    QCOMPARE(grades(line(0)), (QStringList{"Широкий", "Узкий"}));
    // Only the wide type fits: it, with its grade.
    QCOMPARE(line(1).value("type").toString(), QStringLiteral("Широкие"));
    QCOMPARE(line(1).value("tied_types").toArray().size(), 0);
    QCOMPARE(grades(line(1)), QStringList{"Любой"});
    // No type fits: no type, no grades, not those of the file before.
    QCOMPARE(line(2).value("status").toString(), QStringLiteral("no_grade"));
    // A file that fits no type has a null type and no grades. None are carried over from the
    // previous file's line.
    QVERIFY(line(2).value("type").isNull());
    QCOMPARE(grades(line(2)), QStringList());
    QCOMPARE(line(3).value("status").toString(), QStringLiteral("unusable"));
    QVERIFY(line(3).value("type").isNull());

    // The text names the type under the file; the summary the tied types beside it.
    const Run text = run({"identify", "--type", "all", "--summary", "all.csv",
                          "day/Смена 1/проба 1.chr", "day/a.chr"});
    QCOMPARE(text.exitCode, 0);
    // The text report puts "Тип:" under each file name, and in a tie adds, in parentheses, the
    // types that are just as close.
    QVERIFY2(
        text.out.startsWith("day/Смена 1/проба 1.chr\n  Тип: Бензины (так же близки: Копия)\n"),
        text.out.constData());
    QVERIFY2(text.out.contains("day/a.chr\n  Тип: Широкие\n"), text.out.constData());
    const QJsonArray rows = python({"csv", day("all.csv")}).value("rows").toArray();
    // In the CSV, column 5 lists the tied types after the chosen one, separated by "; ".
    QCOMPARE(rows[1].toArray()[5].toString(), QStringLiteral("Бензины; Копия"));
    QCOMPARE(rows[2].toArray()[5].toString(), QStringLiteral("Широкие"));

    // A type that is itself named "all": --type-name chooses it alone, while
    // --type all stays every type (there the wide type is closer).
    {
        TDBModule module(m_location);
        const int named = module.InsertTheme(QStringLiteral("all"), {});
        const int only = module.InsertMix(QStringLiteral("Из типа all"), {}, named);
        // Its one grade has only A, from 0 to 100, with a middle of 50.
        module.InsertComponent(only, 0, 100, QStringLiteral("A"), QStringLiteral("А"), false,
                               false);
    }
    // --type-name "all" selects the type with that name alone, so its grade is the only one shown.
    const Run byName = run({"identify", "--type-name", "all", "--json", "day/a.chr"});
    QCOMPARE(byName.exitCode, 0);
    const QJsonObject named = QJsonDocument::fromJson(byName.out).object();
    QCOMPARE(named.value("type").toString(), QStringLiteral("all"));
    QCOMPARE(grades(named), QStringList{"Из типа all"});
    // --type all still means every type. For a.chr, Широкие gives sqrt(((20−15)² + (2−15)²)/2) =
    // sqrt(97) ≈ 9.85 against sqrt((20−50)²/1) = 30 for the "all" type, so Широкие wins.
    const Run every = run({"identify", "--type", "all", "--json", "day/a.chr"});
    QCOMPARE(every.exitCode, 0);
    QCOMPARE(QJsonDocument::fromJson(every.out).object().value("type").toString(),
             QStringLiteral("Широкие"));
    // Giving both options is a usage error: exit 1 with a message naming both.
    const Run both = run({"identify", "--type", "all", "--type-name", "all", "day/a.chr"});
    QCOMPARE(both.exitCode, 1);
    QVERIFY2(both.err.contains(QStringLiteral("either --type or --type-name")),
             qPrintable(both.err));
}

// QTEST_GUILESS_MAIN builds a main function without a GUI application. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestCliBatch)
#include "test_clibatch.moc"
