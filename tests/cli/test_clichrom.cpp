// velmarident method and chrom: names, header summary, signal sums, exit codes.
#include "chromwriter.h"

#include "recordfields.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace ChromWriter;

// Runs the velmarident and example-building executables as child processes against files written
// into one temporary folder, then checks their exit codes, standard output (text or one JSON line)
// and standard error.
class TestCliChrom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void methodNames();
    void chromJson();
    void chromSignal();
    void chromText();
    void controlCharactersEscaped();
    void analysisTimeInDaylightSavingGap();
    void failures_data();
    void failures();
    void errorInJson();
    void foreignFiles_data();
    void foreignFiles();
    void foreignFilesInABatch();
    void exampleTool();
    void exampleToolRefusals_data();
    void exampleToolRefusals();

private:
    // Result of one run: exitCode is -1 when the process did not finish within the wait and -2
    // when it ended abnormally. out stays raw bytes so tests can count newlines and parse JSON.
    // err is decoded from UTF-8 for substring checks.
    struct Run {
        int exitCode;
        QByteArray out;
        QString err;
    };
    // The environment defaults to the test's own, so only tests that pass one, such as the time
    // zone test, change what the child sees.
    static Run
    velmarident(const QStringList &arguments,
                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    // Every fixture and output file lives in the temporary folder, so it disappears with the test
    // object and paths from different tests cannot collide.
    QString path(const QString &name) const { return dir.filePath(name); }

    // Created with the test object; initTestCase checks it is valid and fills it with the shared
    // fixtures that later test functions read.
    QTemporaryDir dir;
};

namespace {

// Three components and one group, in this order; the tool reports them in the same order. The
// second name carries surrounding spaces, which the tool is expected to trim ("Этан" in
// methodNames).
MethodImage method()
{
    MethodImage image;
    image.addComp(QStringLiteral("Метан"), 1);
    image.addComp(QStringLiteral("  Этан  "));
    image.addComp(QStringLiteral("Пропан"), 2);
    image.addGroup(QStringLiteral("Сумма C4"));
    return image;
}

// Three channels whose samples tell the channel: channel c, sample i holds
// (c + 1) * 1000 + i, so a mix-up of channels changes every sum.
ChromImage chrom()
{
    ChromImage image;
    SetRecordText(image.header.szNameMan, QStringLiteral("Петров П.П."));
    SetRecordText(image.header.szProbaPlace, QStringLiteral("Скважина 7"));
    // Trailing spaces here must not reach the output: chromJson expects "Газ попутный".
    SetRecordText(image.header.szProba, QStringLiteral("Газ попутный  "));
    // The stored time must come back unchanged as analysis_time "2026-01-15T10:30:05".
    image.header.dtDateTime = ToRecordDateTime(QDateTime(QDate(2026, 1, 15), QTime(10, 30, 5)));
    image.signal.resize(3);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 100; ++i)
            image.signal[size_t(c)].push_back((c + 1) * 1000 + i - (i == 50 ? 5000 : 0));
    image.setMethod(method());
    // Two peaks on the first channel and one on the third give the total of 3 that chromJson
    // expects for "peaks".
    image.peaks[0].resize(2);
    image.peaks[2].resize(1);
    // The first argument indexes the method's components from zero, so 2 is "Пропан" and 1 is
    // "Этан". Identifications are listed in the order they are added, which is why chromJson finds
    // "Пропан" first.
    image.addIdent(2, 40.5, 41, 42, 43);
    image.addIdent(1, 10, 11, 12, 13);
    // An index with no method entry is still listed, with an empty name (comps[2] in chromJson).
    image.addIdent(77, 1, 2, 3, 4); // points nowhere in the method
    // Group index 0 is "Сумма C4"; its four concentrations are identical.
    image.addGroup(0, 5.5, 5.5, 5.5, 5.5);
    // Called last, after every peak, identification and group has been added.
    image.syncCounts();
    return image;
}

} // namespace

TestCliChrom::Run TestCliChrom::velmarident(const QStringList &arguments,
                                            const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // VELMARIDENT_EXE is a path the build supplies as a macro. The wait is capped at 60 seconds,
    // so a hanging tool shows up as exit code -1 rather than blocking the suite.
    process.start(QStringLiteral(VELMARIDENT_EXE), arguments);
    if (!process.waitForFinished(60000))
        return {-1, {}, QStringLiteral("did not finish")};
    // A crash yields -2, which no test expects, so it never passes for a real exit code.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

void TestCliChrom::initTestCase()
{
    QVERIFY(dir.isValid());
    // Fixtures shared by later tests: gas.met and gas.chr are the valid pair; every other file
    // below is damaged in exactly one way.
    QVERIFY(writeFile(path(QStringLiteral("gas.met")), method().write()));
    QVERIFY(writeFile(path(QStringLiteral("gas.chr")), chrom().write()));
    ChromImage old = chrom();
    // The version byte is lowered to 13, while a fresh image reports 14; the "obsolete" row
    // expects a refusal for this file.
    old.header.bChrom_Version = 13;
    QVERIFY(writeFile(path(QStringLiteral("old.chr")), old.write()));
    QByteArray huge = chrom().write();
    // The header is made to claim two billion signal samples. The file is then far shorter than
    // the header says, so it must count as cut off whether or not the signal is read.
    patchField(huge, offsetof(INFORM_CHROM, lChrom_Long), rec::Integer(2000000000));
    QVERIFY(writeFile(path(QStringLiteral("huge.chr")), huge));
    // Keeps only the first 20000 bytes, so the error message names byte 20000.
    QVERIFY(writeFile(path(QStringLiteral("cut.chr")), chrom().write().left(20000)));
    QVERIFY(writeFile(path(QStringLiteral("empty.chr")), QByteArray()));
    MethodImage brokenMethod = method();
    // Component 1 claims far more gradation points than the file can hold. The same broken method
    // goes both into a chromatogram and into a standalone method file, so both commands meet the
    // same error.
    brokenMethod.comps[1].grad.iNum_PointAll = 100000000; // more points than the file holds
    ChromImage broken = chrom();
    broken.setMethod(brokenMethod);
    QVERIFY(writeFile(path(QStringLiteral("broken.chr")), broken.write()));
    QVERIFY(writeFile(path(QStringLiteral("broken.met")), brokenMethod.write()));
    // Creates a named pipe with owner-only permissions. The tool must refuse it by its type;
    // merely opening a FIFO for reading would wait for a writer.
    QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.chr"))).constData(), 0600), 0);
}

void TestCliChrom::methodNames()
{
    const Run json = velmarident(
        {QStringLiteral("method"), path(QStringLiteral("gas.met")), QStringLiteral("--json")});
    QVERIFY2(json.exitCode == 0, qPrintable(json.err));
    // --json output is exactly one object terminated by a single newline.
    QCOMPARE(json.out.count('\n'), 1); // one object on one line
    QVERIFY(json.out.endsWith('\n'));
    const QJsonObject r = QJsonDocument::fromJson(json.out).object();
    // The method command reports only the base name, while chrom reports the path exactly as given
    // (compare chromJson).
    QCOMPARE(r.value(QLatin1String("file")).toString(), QStringLiteral("gas.met"));
    QCOMPARE(
        r.value(QLatin1String("components")).toArray(),
        (QJsonArray{QStringLiteral("Метан"), QStringLiteral("Этан"), QStringLiteral("Пропан")}));
    QCOMPARE(r.value(QLatin1String("groups")).toArray(), QJsonArray{QStringLiteral("Сумма C4")});

    const Run text = velmarident({QStringLiteral("method"), path(QStringLiteral("gas.met"))});
    QCOMPARE(text.exitCode, 0);
    const QString out = QString::fromUtf8(text.out);
    // Text output must keep the method's order, so each name's position is compared with the next
    // one's.
    QVERIFY(out.indexOf(QStringLiteral("Метан")) < out.indexOf(QStringLiteral("Этан")));
    QVERIFY(out.indexOf(QStringLiteral("Этан")) < out.indexOf(QStringLiteral("Пропан")));
    QVERIFY(out.contains(QStringLiteral("Сумма C4")));
}

void TestCliChrom::chromJson()
{
    const Run run = velmarident(
        {QStringLiteral("chrom"), QStringLiteral("--json"), path(QStringLiteral("gas.chr"))});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out.count('\n'), 1); // one object on one line
    const QJsonObject r = QJsonDocument::fromJson(run.out).object();
    QCOMPARE(r.value(QLatin1String("file")).toString(), path(QStringLiteral("gas.chr")));
    QCOMPARE(r.value(QLatin1String("version")).toInt(), 14);
    // The default of true makes a missing key fail the comparison, not just a true value.
    QCOMPARE(r.value(QLatin1String("obsolete")).toBool(true), false);
    QCOMPARE(r.value(QLatin1String("operator")).toString(), QStringLiteral("Петров П.П."));
    QCOMPARE(r.value(QLatin1String("analysis_time")).toString(),
             QStringLiteral("2026-01-15T10:30:05"));
    QCOMPARE(r.value(QLatin1String("sample_place")).toString(), QStringLiteral("Скважина 7"));
    QCOMPARE(r.value(QLatin1String("sample")).toString(), QStringLiteral("Газ попутный"));
    QCOMPARE(r.value(QLatin1String("channels")).toInt(), 3);
    QCOMPARE(r.value(QLatin1String("samples_per_channel")).toInt(), 100);
    QCOMPARE(r.value(QLatin1String("peaks")).toInt(), 3);
    const QJsonObject m = r.value(QLatin1String("method")).toObject();
    QCOMPARE(m.value(QLatin1String("components")).toArray().size(), 3);
    QCOMPARE(m.value(QLatin1String("groups")).toArray(), QJsonArray{QStringLiteral("Сумма C4")});

    const QJsonArray comps = r.value(QLatin1String("components")).toArray();
    QCOMPARE(comps.size(), 3);
    // "number" is the position in the tool's list, starting at 1, not the index passed to addIdent
    // (which was 2).
    QCOMPARE(comps[0].toObject(),
             (QJsonObject{{QStringLiteral("number"), 1},
                          {QStringLiteral("name"), QStringLiteral("Пропан")},
                          {QStringLiteral("conc"), QJsonArray{40.5, 41, 42, 43}}}));
    QCOMPARE(comps[1].toObject().value(QLatin1String("name")).toString(), QStringLiteral("Этан"));
    QCOMPARE(comps[2].toObject().value(QLatin1String("name")).toString(), QString());
    const QJsonArray groups = r.value(QLatin1String("groups")).toArray();
    QCOMPARE(groups.size(), 1);
    QCOMPARE(groups[0].toObject().value(QLatin1String("name")).toString(),
             QStringLiteral("Сумма C4"));
    // The signal section appears only when --signal is given.
    QVERIFY(!r.contains(QLatin1String("signal")));
}

void TestCliChrom::chromSignal()
{
    const Run run = velmarident({QStringLiteral("chrom"), path(QStringLiteral("gas.chr")),
                                 QStringLiteral("--json"), QStringLiteral("--signal")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QJsonArray signal =
        QJsonDocument::fromJson(run.out).object().value(QLatin1String("signal")).toArray();
    // One entry per channel, in channel order, numbered from 1.
    QCOMPARE(signal.size(), 3);
    for (int c = 0; c < 3; ++c) {
        const QJsonObject s = signal[c].toObject();
        const qint64 base = (c + 1) * 1000;
        QCOMPARE(s.value(QLatin1String("channel")).toInt(), c + 1);
        QCOMPARE(s.value(QLatin1String("samples")).toInt(), 100);
        // Worked through for channel 1 (base 1000): min is sample 50 at 1050 - 5000 = -3950; max
        // is sample 99 at 1099; sum is 100*1000 + (0+1+…+99 = 4950) - 5000 = 99950.
        QCOMPARE(s.value(QLatin1String("min")).toInteger(), base + 50 - 5000);
        QCOMPARE(s.value(QLatin1String("max")).toInteger(), base + 99);
        QCOMPARE(s.value(QLatin1String("sum")).toInteger(), 100 * base + 4950 - 5000);
    }
}

void TestCliChrom::chromText()
{
    const Run run = velmarident(
        {QStringLiteral("chrom"), path(QStringLiteral("gas.chr")), QStringLiteral("--signal")});
    QCOMPARE(run.exitCode, 0);
    const QString out = QString::fromUtf8(run.out);
    QVERIFY(out.contains(QStringLiteral("Operator: Петров П.П.")));
    // Text output writes the fraction with a comma and separates columns with two spaces.
    QVERIFY(out.contains(QStringLiteral("Пропан  40,5  41  42  43")));
    // Channel 2 figures, as traced in chrom().
    QVERIFY(out.contains(QStringLiteral("channel 2: min -2950, max 2099, sum 199950")));
}

void TestCliChrom::controlCharactersEscaped()
{
    // Texts of a file may hold anything: on the terminal they neither clear the
    // screen nor start a line that passes for the tool's own.
    ChromImage image = chrom();
    // Holds an ESC screen-clear sequence, expected back as the visible text \e[2J.
    SetRecordText(image.header.szNameMan, QStringLiteral("Петров\x1b[2J"));
    // The CR LF would start a new terminal line that reads like the tool's own summary; it must
    // come out as the literal characters \r\n on the same line.
    SetRecordText(image.header.szProba, QStringLiteral("Газ\r\nvelmarident: 0 files: fake"));
    MethodImage names = method();
    // A BEL inside a component name must appear as \a.
    SetRecordText(names.comps[2].info.szComp_Name, QStringLiteral("Про\aпан"));
    image.setMethod(names);
    const QString file = path(QStringLiteral("hostile.chr"));
    QVERIFY(writeFile(file, image.write()));
    const Run run = velmarident({QStringLiteral("chrom"), file});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString out = QString::fromUtf8(run.out);
    QVERIFY2(out.contains(QStringLiteral("Operator: Петров\\e[2J\n")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("Sample: Газ\\r\\nvelmarident: 0 files: fake\n")),
             qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("Про\\aпан")), qPrintable(out));
    // No control character other than newline may remain anywhere in the output.
    for (const QChar c : out)
        QVERIFY2(c == QLatin1Char('\n') || c.unicode() >= 0x20, qPrintable(out));
    // Checks that no output line can be mistaken for one of the tool's own lines, which all begin
    // with its name.
    for (const QString &line : out.split(QLatin1Char('\n')))
        QVERIFY2(!line.startsWith(QLatin1String("velmarident")), qPrintable(out));
}

void TestCliChrom::analysisTimeInDaylightSavingGap()
{
    // 02:30 on the night clocks in Berlin go from 02:00 to 03:00: no such local
    // time exists there, yet it is the time the file holds and is shown as such.
    if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/Europe/Berlin")))
        QSKIP("no time zone data for Europe/Berlin");
    ChromImage image = chrom();
    // The stored value counts days from 1899-12-30, with the fraction as time of day: 2.5/24 of a
    // day is 02:30 on 2026-03-29.
    image.header.dtDateTime = double(QDate(1899, 12, 30).daysTo(QDate(2026, 3, 29))) + 2.5 / 24.0;
    const QString file = path(QStringLiteral("gap.chr"));
    QVERIFY(writeFile(file, image.write()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only the child gets the zone; the expected string is the stored wall time, not one shifted
    // to a valid local time.
    environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
    const Run run =
        velmarident({QStringLiteral("chrom"), file, QStringLiteral("--json")}, environment);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(QJsonDocument::fromJson(run.out).object().value(QLatin1String("analysis_time")),
             QJsonValue(QStringLiteral("2026-03-29T02:30:00")));
}

void TestCliChrom::failures_data()
{
    // "@" alone stands for the test folder itself; failures() expands these arguments before
    // running.
    QTest::addColumn<QStringList>("arguments"); // "@name" is a file of the test folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // Exit code 1 marks command-line misuse; 2 marks a file that cannot be used.
    QTest::newRow("chrom without file")
        << QStringList{"chrom"} << 1 << "chrom needs at least one FILE.chr";
    // One missing file is enough for exit code 2, even though the other file is fine.
    QTest::newRow("chrom two files, one missing")
        << QStringList{"chrom", "@gas.chr", "@missing.chr"} << 2 << "No such file or directory";
    QTest::newRow("chrom unknown option")
        << QStringList{"chrom", "--fast", "@gas.chr"} << 1 << "unknown option --fast";
    QTest::newRow("method without file") << QStringList{"method"} << 1 << "method needs FILE.met";
    QTest::newRow("unknown command")
        << QStringList{"chromatogram"} << 1 << "unknown command chromatogram";
    QTest::newRow("no command") << QStringList{} << 1 << "no command given";
    QTest::newRow("missing chromatogram")
        << QStringList{"chrom", "@none.chr"} << 2 << ": No such file or directory";
    QTest::newRow("missing method")
        << QStringList{"method", "@none.met"} << 2 << ": No such file or directory";
    QTest::newRow("folder") << QStringList{"chrom", "@"} << 2 << ": Это папка, а не файл.";
    // %1 is replaced with the expanded path of the @ argument in failures().
    QTest::newRow("pipe") << QStringList{"chrom", "@pipe.chr"} << 2
                          << "Невозможно открыть файл %1: Это именованный канал (FIFO), а не файл.";
    QTest::newRow("method pipe") << QStringList{
        "method",
        "@pipe.chr"} << 2 << "Невозможно открыть файл %1: Это именованный канал (FIFO), а не файл.";
    // /dev/null is used as a character device that every system has.
    QTest::newRow("device") << QStringList{"chrom", "/dev/null"} << 2
                            << "Невозможно открыть файл /dev/null: Это устройство, а не файл.";
    QTest::newRow("obsolete") << QStringList{"chrom", "@old.chr"} << 2
                              << "Версия формата хроматограммы не совпадает";
    // A file shorter than its header says is cut off, whether the signal is
    // read or not: the sections behind the signal are not where they belong.
    QTest::newRow("huge signal") << QStringList{"chrom", "--signal", "@huge.chr"} << 2
                                 << "Ошибка приема хроматограммы: файл обрывается на байте";
    QTest::newRow("huge signal not read")
        << QStringList{"chrom", "@huge.chr"} << 2
        << "Ошибка приема хроматограммы: файл обрывается на байте";
    // The cut point of 20000 set in initTestCase must appear in the message.
    QTest::newRow("cut file") << QStringList{"chrom", "--signal", "@cut.chr"} << 2
                              << "Ошибка приема хроматограммы: файл обрывается на байте 20000 из";
    QTest::newRow("empty file") << QStringList{"chrom", "--json", "@empty.chr"} << 2
                                << "Файл не является хроматограммой: файл пуст";
    // Failures inside the embedded method are reported with the same text as a broken standalone
    // method.
    QTest::newRow("broken embedded method")
        << QStringList{"chrom", "@broken.chr"} << 2
        << "Ошибка загрузки метода: the file cannot hold the records it claims";
    QTest::newRow("broken method file")
        << QStringList{"method", "@broken.met"} << 2
        << "Ошибка загрузки метода: the file cannot hold the records it claims";
}

void TestCliChrom::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QString file;
    // Expands @ arguments in place; file keeps the last expanded path for the %1 placeholder.
    for (QString &argument : arguments)
        if (argument.startsWith(QLatin1Char('@')))
            argument = file = argument.size() == 1 ? dir.path() : path(argument.mid(1));
    if (message.contains(QLatin1String("%1")))
        message = message.arg(file);
    const Run run = velmarident(arguments);
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // A zero exit code would require a silent stderr; otherwise every line is checked for the
    // tool's prefix.
    if (exitCode == 0)
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    else // every line of the tool's own starts the same way
        for (const QString &line : run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!line.startsWith(QLatin1String("usage:")) && !line.startsWith(QLatin1Char(' '))
                && !line.startsWith(QLatin1String("commands:"))
                && !line.startsWith(QLatin1String("--")))
                QVERIFY2(line.startsWith(QLatin1String("velmarident: ")), qPrintable(line));
}

// A damaged file is still shown, and its JSON line says why it cannot be used.
void TestCliChrom::errorInJson()
{
    // The method inside broken.chr is damaged, yet a JSON line is still printed, with exit code 2.
    const Run run = velmarident(
        {QStringLiteral("chrom"), QStringLiteral("--json"), path(QStringLiteral("broken.chr"))});
    QCOMPARE(run.exitCode, 2);
    const QJsonObject r = QJsonDocument::fromJson(run.out).object();
    // The short error name and its detail are separate keys; the detail starts with the parser's
    // own wording.
    QCOMPARE(r.value(QLatin1String("error")).toString(), QStringLiteral("Ошибка загрузки метода"));
    QVERIFY(r.value(QLatin1String("detail")).toString().startsWith(QStringLiteral("the file")));
    // The parts that could still be read are reported alongside the error.
    QCOMPARE(r.value(QLatin1String("components")).toArray().size(), 3);

    const Run method = velmarident(
        {QStringLiteral("method"), QStringLiteral("--json"), path(QStringLiteral("broken.met"))});
    QCOMPARE(method.exitCode, 2);
    QCOMPARE(QJsonDocument::fromJson(method.out).object().value(QLatin1String("error")).toString(),
             QStringLiteral("Ошибка загрузки метода"));

    const Run good = velmarident(
        {QStringLiteral("chrom"), QStringLiteral("--json"), path(QStringLiteral("gas.chr"))});
    // A file that loads cleanly has no "error" key at all.
    QVERIFY(!QJsonDocument::fromJson(good.out).object().contains(QLatin1String("error")));
}

namespace {

// A netCDF file of the classic format, byte by byte: one dimension of ten
// points and one float variable over it (the layout ANDI chromatograms use).
QByteArray netcdfBytes()
{
    // The four-byte magic of the classic netCDF format.
    QByteArray bytes("CDF\x01", 4);
    // Appends a 32-bit value, most significant byte first, as the format requires.
    const auto integer = [&](quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char((v >> shift) & 0xFF));
    };
    const auto name = [&](const QByteArray &text) {
        integer(quint32(text.size()));
        bytes.append(text);
        // Pads each name to a multiple of four bytes: "point_number" (12) gets none,
        // "ordinate_values" (15) gets one zero byte.
        bytes.append(QByteArray((4 - text.size() % 4) % 4, '\0'));
    };
    integer(0);  // records
    integer(10); // NC_DIMENSION
    integer(1);
    name("point_number");
    integer(10);
    integer(0); // no global attributes
    integer(0);
    integer(11); // NC_VARIABLE
    integer(1);
    name("ordinate_values");
    integer(1); // one dimension: 0
    integer(0);
    integer(0); // no attributes
    integer(0);
    integer(5);  // NC_FLOAT
    // Ten floats of four bytes each.
    integer(40); // vsize
    // Data offset: the current size plus the four bytes of this field, so the values start right
    // after it.
    integer(quint32(bytes.size() + 4));
    for (int i = 0; i < 10; ++i)
        integer(quint32(0x3F800000 + i)); // floats near 1.0
    return bytes;
}

// Files of other kinds that every Debian system with the project's packages
// has (tools/debian-packages.txt), and two the test writes.
QStringList foreignFileList(const QTemporaryDir &dir)
{
    // Seven paths; foreignFilesInABatch counts on all seven being reported as unusable.
    return {QStringLiteral("/usr/share/man/man1/gzip.1.gz"),
            QStringLiteral("/usr/share/zoneinfo/Europe/Moscow"),
            QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"),
            QStringLiteral("/usr/bin/gzip"),
            QStringLiteral("/usr/share/icons/oxygen/base/32x32/actions/document-open.png"),
            dir.filePath(QStringLiteral("netcdf.nc")),
            dir.filePath(QStringLiteral("notes.txt"))};
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file yields empty bytes, which foreignFiles then rejects through
    // its size check.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestCliChrom::foreignFiles_data()
{
    // Written here because the rows below refer to these files and the data function runs before
    // foreignFiles.
    QVERIFY(writeFile(path(QStringLiteral("netcdf.nc")), netcdfBytes()));
    QVERIFY(writeFile(path(QStringLiteral("notes.txt")),
                      "Пробы за смену 1: резервуар 3, скважина 7.\n"));
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("knownVersion");
    for (const QString &file : foreignFileList(dir)) {
        const QByteArray name = QFileInfo(file).fileName().toUtf8();
        // Each file gets two rows: as it is, and with its first byte replaced.
        QTest::addRow("%s", name.constData()) << file << false;
        QTest::addRow("%s with version 14", name.constData()) << file << true;
    }
}

void TestCliChrom::foreignFiles()
{
    // Whatever their first bytes say, files of other kinds are no
    // chromatograms: with their own first byte (no version of this format),
    // and with the version byte of a sound file, where the sizes and counts
    // their bytes give do not fit together.
    QFETCH(QString, file);
    QFETCH(bool, knownVersion);
    QByteArray bytes = readAll(file);
    // Fails on an empty result, that is, on a system file that is missing or unreadable.
    QVERIFY2(bytes.size() > 35, qPrintable(file));
    QString input = file;
    if (knownVersion) {
        // 14 is the version the valid fixtures report, so the version check alone cannot reject
        // the file.
        bytes[0] = char(14);
        input = path(QStringLiteral("patched-") + QFileInfo(file).fileName());
        QVERIFY(writeFile(input, bytes));
    }
    // Each input is tried as plain text output and as JSON with the signal; both must refuse it.
    for (const QStringList &options : {QStringList{}, QStringList{"--json", "--signal"}}) {
        const Run run = velmarident(QStringList{"chrom"} + options + QStringList{input});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith(QStringLiteral("velmarident: Файл не является "
                                                   "хроматограммой: ")),
                 qPrintable(run.err));
        // Exactly one error line, and nothing on stdout.
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
        // Nothing of it passes for a chromatogram.
        QCOMPARE(run.out, QByteArray());
    }
}

void TestCliChrom::foreignFilesInABatch()
{
    // A day's list holding other files beside the example chromatograms: the
    // others are "not_a_chromatogram", the examples are identified.
    const QString db = path(QStringLiteral("example.db"));
    // Creates a database filled with the example data, which identify then uses.
    QCOMPARE(velmarident({"init-db", db, "--example"}).exitCode, 0);
    QStringList files = foreignFileList(dir);
    const QStringList examples{"diesel", "gasoline-none", "lpg-bt", "lpg-pt-spbt", "natural-gas"};
    for (const QString &example : examples) {
        const QString chr = path(example + QStringLiteral(".chr"));
        QProcess tool;
        // MAKECHROM_EXE and EXAMPLES_DIR come from the build; each example description becomes a
        // .chr in the test folder.
        tool.start(QStringLiteral(MAKECHROM_EXE), {QStringLiteral(EXAMPLES_DIR "/chromatograms/")
                                                       + example + QStringLiteral(".json"),
                                                   chr});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        files << chr;
    }
    const QString list = path(QStringLiteral("day.txt"));
    // One path per line, ending with a newline, as --files-from reads them.
    QVERIFY(writeFile(list, files.join(QLatin1Char('\n')).toUtf8() + '\n'));
    const Run run =
        velmarident({"--db", db, "identify", "--type", "all", "--json", "--files-from", list});
    // Any unusable file in the batch makes the exit code 2, even though the examples succeed.
    QCOMPARE(run.exitCode, 2);
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    // One JSON line per listed file, in any status.
    QCOMPARE(lines.size(), files.size());
    for (const QByteArray &line : lines) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        const QString file = object.value(QLatin1String("file")).toString();
        const QString status = object.value(QLatin1String("status")).toString();
        if (file.endsWith(QLatin1String(".chr"))) {
            QVERIFY2(status == QLatin1String("graded") || status == QLatin1String("no_grade"),
                     qPrintable(file + QLatin1Char(' ') + status));
        } else {
            QCOMPARE(status, QStringLiteral("unusable"));
            QCOMPARE(object.value(QLatin1String("code")).toString(),
                     QStringLiteral("not_a_chromatogram"));
            // An unusable file reports none of the header fields a chromatogram would have.
            QVERIFY(object.value(QLatin1String("operator")).isNull());
        }
    }
    // 12 files are 7 foreign files plus 5 examples.
    QVERIFY2(run.err.contains(QStringLiteral("velmarident: 12 files: ")), qPrintable(run.err));
    QVERIFY2(run.err.endsWith(QStringLiteral(", 7 unusable\n")), qPrintable(run.err));
}

void TestCliChrom::exampleTool()
{
    // A description as the example catalogue writes them: every entry goes into
    // the method, those with "conc" (four numbers or one) are identified.
    const QByteArray description = R"({
        "operator": "Иванов И.И.", "sample_place": "Резервуар 3", "sample": "Проба газа",
        "analysis_time": "2026-01-15T10:30:00", "channels": 2, "samples_per_channel": 500,
        "components": [{"name": "Пропан", "conc": [40.5, 40.5, 40.5, 40.5]}, {"name": "Азот"},
                       {"name": "Метан", "conc": 55}],
        "groups": [{"name": "Сумма C4", "conc": [10, 11, 12, 13]}]})";
    const QString json = path(QStringLiteral("example.json"));
    const QString chr = path(QStringLiteral("example.chr"));
    QVERIFY(writeFile(json, description));
    QProcess tool;
    // The example tool writes chr from json; its stderr is shown if it fails.
    tool.start(QStringLiteral(MAKECHROM_EXE), {json, chr});
    QVERIFY(tool.waitForFinished(60000));
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());

    const Run run = velmarident(
        {QStringLiteral("chrom"), chr, QStringLiteral("--json"), QStringLiteral("--signal")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QJsonObject r = QJsonDocument::fromJson(run.out).object();
    QCOMPARE(r.value(QLatin1String("version")).toInt(), 14);
    QCOMPARE(r.value(QLatin1String("operator")).toString(), QStringLiteral("Иванов И.И."));
    QCOMPARE(r.value(QLatin1String("sample_place")).toString(), QStringLiteral("Резервуар 3"));
    QCOMPARE(r.value(QLatin1String("sample")).toString(), QStringLiteral("Проба газа"));
    QCOMPARE(r.value(QLatin1String("analysis_time")).toString(),
             QStringLiteral("2026-01-15T10:30:00"));
    // Two channels of 500 samples, as the description asks.
    QCOMPARE(r.value(QLatin1String("channels")).toInt(), 2);
    QCOMPARE(r.value(QLatin1String("samples_per_channel")).toInt(), 500);
    QCOMPARE(
        r.value(QLatin1String("method")).toObject().value(QLatin1String("components")).toArray(),
        (QJsonArray{QStringLiteral("Пропан"), QStringLiteral("Азот"), QStringLiteral("Метан")}));
    const QJsonArray comps = r.value(QLatin1String("components")).toArray();
    // Only entries with "conc" are identified: "Пропан" and "Метан". "Азот" appears only in the
    // method list.
    QCOMPARE(comps.size(), 2);
    QCOMPARE(comps[1].toObject().value(QLatin1String("name")).toString(), QStringLiteral("Метан"));
    // A single number is spread over all four concentrations.
    QCOMPARE(comps[1].toObject().value(QLatin1String("conc")).toArray(),
             (QJsonArray{55, 55, 55, 55}));
    const QJsonArray groups = r.value(QLatin1String("groups")).toArray();
    QCOMPARE(groups[0].toObject().value(QLatin1String("conc")).toArray(),
             (QJsonArray{10, 11, 12, 13}));
    QCOMPARE(r.value(QLatin1String("signal")).toArray().size(), 2);
}

void TestCliChrom::exampleToolRefusals_data()
{
    QTest::addColumn<QByteArray>("description");
    // Each row is a description the example tool must reject: unparsable JSON, a component without
    // a name, three concentrations instead of one or four, eleven channels, or a time that cannot
    // be read.
    QTest::newRow("not JSON") << QByteArray("{");
    QTest::newRow("no name") << QByteArray(R"({"components": [{"conc": 1}]})");
    QTest::newRow("three concentrations")
        << QByteArray(R"({"components": [{"name": "A", "conc": [1, 2, 3]}]})");
    QTest::newRow("eleven channels") << QByteArray(R"({"channels": 11})");
    QTest::newRow("bad time") << QByteArray(R"({"analysis_time": "вчера"})");
}

void TestCliChrom::exampleToolRefusals()
{
    QFETCH(QByteArray, description);
    const QString json = path(QStringLiteral("bad.json"));
    const QString chr = path(QStringLiteral("bad.chr"));
    QVERIFY(writeFile(json, description));
    QProcess tool;
    tool.start(QStringLiteral(MAKECHROM_EXE), {json, chr});
    QVERIFY(tool.waitForFinished(60000));
    // Refusals use exit code 2 and always say why on stderr.
    QCOMPARE(tool.exitCode(), 2);
    QVERIFY(!tool.readAllStandardError().isEmpty());
    // A refused description leaves no .chr behind.
    QVERIFY(!QFile::exists(chr));
}

// Runs the tests without a GUI application object. The .moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestCliChrom)
#include "test_clichrom.moc"
