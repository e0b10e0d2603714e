// velmarident identify run as a program on a catalogue and chromatogram files
// made here: JSON lines, the text table, files that cannot be used. Every case
// runs on a catalogue file and on a catalogue on a PostgreSQL server.
#include "audittrail.h"
#include "chromwriter.h"
#include "locatedcatalogue.h"
#include "recordfields.h"
#include "scripteddialogs.h"
#include "sqlstatement.h"
#include "storeconnection.h"
#include "tdbmodule.h"
#include "testserver.h"
#include "toolrun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ChromWriter;

// Runs the velmarident identify command as a separate process and checks its exit code, standard
// output and standard error. initTestCase fills a catalogue once through fillCatalogue, and init
// then gives each case, for each global location row, its own filled copy, whose path run passes
// as --db. Each case writes chromatograms with writeChrom into one temporary folder, runs the tool
// on them and reads stdout either as one JSON object per line or as a text table. The expected
// grades, rms values and messages all follow from the ranges fillCatalogue stores and the values
// writeChrom puts in, so changing either means changing the expectations throughout.
class TestCliIdentify : public QObject
{
    Q_OBJECT

private slots:
    // The global rows added here supply the location that init fetches for every case.
    void initTestCase_data();
    // Builds the catalogue content once; each case's copy in init is made from it.
    void initTestCase();
    // Runs before every case and every data row.
    void init();

    void json();
    void jsonTextsKeptExactly();
    void methodChangesWithinBatch();
    void textTable();
    void unusableFilesAreSkipped();
    void cutFilesAreNotIdentified_data();
    void cutFilesAreNotIdentified();
    void usage_data();
    void usage();
    void unknownType();
    void typesOfOneName_data();
    void typesOfOneName();

private:
    using Run = ToolRun;
    // The tool always gets the case's own catalogue copy as --db, placed before the given
    // arguments.
    Run run(const QStringList &args);
    // Two types of grades, and types the name alone does not tell apart.
    void fillCatalogue(const QString &file);
    // A and B identified with concentrations a and b; swapped lists the
    // method's components as B, A.
    QString writeChrom(const QString &name, double a, double b, int version = 14,
                       bool swapped = false, bool brokenMethod = false);

    // Replaced in init for every case, so catalogue writes such as those in jsonTextsKeptExactly
    // stay in that case.
    std::unique_ptr<LocatedCatalogue> m_catalogue;
    QString m_location; // the case's own copy of the catalogue
    // Shared by all cases, so a name like any.chr is written again by each case that uses it.
    QTemporaryDir m_dir;
    // Keys of the wide and narrow grades, set while the catalogue is filled.
    int m_first = 0;
    int m_second = 0;
};

void TestCliIdentify::initTestCase_data()
{
    LocatedCatalogue::addLocations();
}

void TestCliIdentify::initTestCase()
{
    LocatedCatalogue::fill([this](const QString &file) { fillCatalogue(file); });
}

void TestCliIdentify::fillCatalogue(const QString &file)
{
    ScriptedDialogs dialogs;
    TDBModule module(file);
    // Дизели and its grade Чужой form a second type; json expects exactly two grades for Бензины,
    // so this grade must stay out of those results.
    const int other = module.InsertTheme(QStringLiteral("Дизели"), {});
    module.InsertMix(QStringLiteral("Чужой"), {}, other);
    const int theme = module.InsertTheme(QStringLiteral("Бензины"), {});
    // The name has blanks around it, and json expects the tool to report it as Широкий without
    // them.
    m_first = module.InsertMix(QStringLiteral(" Широкий "), {}, theme);
    // Wide grade: A anywhere in 0..10, plus Z with range 0..0, which no chromatogram here
    // contains; textTable counts Z as absent.
    module.InsertComponent(m_first, 0, 10, QStringLiteral("A"), QStringLiteral("Компонент А"),
                           false, false);
    module.InsertComponent(m_first, 0, 0, QStringLiteral("Z"), QStringLiteral("Z"), false, false);
    // Narrow grade: A in 6..10 and B in 1..3. So A=8, B=2 fits it, while A=5, B=0.5 does not.
    m_second = module.InsertMix(QStringLiteral("Узкий"), {}, theme);
    const int a = module.InsertComponent(m_second, 6, 10, QStringLiteral("A"), QStringLiteral("А"),
                                         false, false);
    const int b = module.InsertComponent(m_second, 1, 3, QStringLiteral("B"), QStringLiteral("Б"),
                                         false, false);
    // Types the name alone does not tell apart.
    module.InsertTheme(QStringLiteral("Смазки"), {});
    // The insertion order matters: typesOfOneName expects keys 3 and 4 for the Смазки pair (one
    // with a trailing blank) and keys 5 and 6 for the Присадки pair (differing only in letter
    // case).
    module.InsertTheme(QStringLiteral("Смазки "), {});
    module.InsertTheme(QStringLiteral("Присадки"), {});
    module.InsertTheme(QStringLiteral("присадки"), {});
    // Gives the narrow grade an A/B ratio row with bounds 2..6; json finds it as the third row,
    // where 8 / 2 = 4 lies in range.
    SqlStatement::execute(
        moduleConnection(module),
        QStringLiteral("INSERT INTO Divides (CompIndex1,CompIndex2,Mix,Enabled,MinConc,MaxConc)"
                       " VALUES (:A,:B,:Mix,0,2,6)"),
        {{QStringLiteral("A"), a}, {QStringLiteral("B"), b}, {QStringLiteral("Mix"), m_second}});
}

void TestCliIdentify::init()
{
    QFETCH_GLOBAL(QString, location);
    // A non-empty reason skips the case for this location instead of failing it.
    if (const QString reason = LocatedCatalogue::unavailable(location); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_catalogue = std::make_unique<LocatedCatalogue>(location, LocatedCatalogue::Content::Filled);
    m_location = m_catalogue->path();
}

QString TestCliIdentify::writeChrom(const QString &name, double a, double b, int version,
                                    bool swapped, bool brokenMethod)
{
    MethodImage method;
    // With swapped the method lists B at index 0 and A at index 1. The idents below follow that
    // order, so a still belongs to A.
    method.addComp(swapped ? QStringLiteral("B") : QStringLiteral("A"));
    method.addComp(swapped ? QStringLiteral("A") : QStringLiteral("B"));
    if (brokenMethod) // the first component claims more points than the file holds
        method.comps[0].grad.iNum_PointAll = 100000000;
    ChromImage image;
    image.setMethod(method);
    // The default is 14; unusableFilesAreSkipped writes 13 to get a format the tool refuses as
    // outdated.
    image.header.bChrom_Version = rec::Byte(version);
    SetRecordText(image.header.szProbaPlace, QStringLiteral("Резервуар 3"));
    SetRecordText(image.header.szProba, QStringLiteral("Партия 7"));
    // A single signal of 1000 equal points.
    image.signal = {std::vector<rec::Integer>(1000, 7)};
    // The four values are the component's concentrations for --conc 1 to 4. With a = 8 they are 8,
    // 16, 24 and 32, which is why --conc 2 in json gives 16 and 4.
    image.addIdent(swapped ? 1 : 0, a, a * 2, a * 3, a * 4);
    image.addIdent(swapped ? 0 : 1, b, b * 2, b * 3, b * 4);
    image.syncCounts();
    const QString path = m_dir.filePath(name);
    // qFatal ends the whole test run, not only the current case.
    if (!writeFile(path, image.write()))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

TestCliIdentify::Run TestCliIdentify::run(const QStringList &args)
{
    return runTool(QStringLiteral(VELMARIDENT_EXE),
                   QStringList{QStringLiteral("--db"), m_location} + args, 60000);
}

void TestCliIdentify::json()
{
    const QString close = writeChrom(QStringLiteral("close.chr"), 8, 2);
    const QString wide = writeChrom(QStringLiteral("wide.chr"), 5, 0.5);
    // The capitalised БЕНЗИНЫ still finds the type, and the output reports the catalogue's own
    // spelling, Бензины.
    const Run r = run({"identify", "--type", "БЕНЗИНЫ", "--json", close, wide});
    QCOMPARE(r.exitCode, 0);
    // The summary goes to stderr, so stdout carries nothing but the JSON lines.
    QCOMPARE(r.err,
             QStringLiteral("velmarident: 2 files: 2 graded, 0 without a grade, 0 unusable\n"));
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);

    const QJsonObject first = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    QCOMPARE(first.value("file").toString(), close);
    QCOMPARE(first.value("type").toString(), QStringLiteral("Бензины"));
    // Without --conc the first concentration is used.
    QCOMPARE(first.value("conc").toInt(), 1);
    QCOMPARE(first.value("schema").toInt(), 1);
    QCOMPARE(first.value("status").toString(), QStringLiteral("graded"));
    QCOMPARE(first.value("sample_place").toString(), QStringLiteral("Резервуар 3"));
    QCOMPARE(first.value("sample").toString(), QStringLiteral("Партия 7"));
    // Narrow is closest because its rms is 0, even though matches lists wide first.
    QCOMPARE(first.value("closest").toObject().value("grade").toString(), QStringLiteral("Узкий"));
    // Who identified: on a server the server's own login, not the system's.
    QCOMPARE(first.value("run").toObject().value("login").toString(),
             m_catalogue->isServer() ? TestServer::superuser() : AuditTrail::osLogin());
    // Both grades match close.chr. The list is in grade_number order, wide (1) before narrow (2),
    // not in rms order.
    const QJsonArray results = first.value("matches").toArray();
    QCOMPARE(results.size(), 2);
    QCOMPARE(results[0].toObject().value("grade").toString(), QStringLiteral("Широкий"));
    QCOMPARE(results[0].toObject().value("grade_number").toInt(), 1);
    QCOMPARE(results[0].toObject().value("rms").toDouble(), std::sqrt(9.0 / 2));
    QCOMPARE(results[1].toObject().value("grade").toString(), QStringLiteral("Узкий"));
    // The narrow grade's rms is 0 because A = 8, B = 2 and A/B = 4 all lie within its bounds.
    QCOMPARE(results[1].toObject().value("rms").toDouble(), 0.0);

    // grades holds every grade of the type, matched or not. That is two here; Чужой of the other
    // type is not among them.
    const QJsonArray grades = first.value("grades").toArray();
    QCOMPARE(grades.size(), 2);
    const QJsonObject narrow = grades[1].toObject();
    QCOMPARE(narrow.value("grade").toString(), QStringLiteral("Узкий"));
    QCOMPARE(narrow.value("grade_number").toInt(), 2);
    QVERIFY(narrow.value("matched").toBool());
    const QJsonArray rows = narrow.value("rows").toArray();
    // A, B, then the ratio row.
    QCOMPARE(rows.size(), 3);
    const QJsonObject ratio = rows[2].toObject();
    QCOMPARE(ratio.value("name").toString(), QStringLiteral("A/B"));
    QCOMPARE(ratio.value("standard_name").toString(), QStringLiteral("A/B"));
    QCOMPARE(ratio.value("measured").toDouble(), 4.0);
    QCOMPARE(ratio.value("min").toDouble(), 2.0);
    QCOMPARE(ratio.value("max").toDouble(), 6.0);
    QVERIFY(ratio.value("present").toBool());
    QVERIFY(ratio.value("in_range").toBool());
    QVERIFY(ratio.value("ratio").toBool());
    // standard_name comes from the component's second text: Б for B in the narrow grade.
    QCOMPARE(rows[1].toObject().value("standard_name").toString(), QStringLiteral("Б"));

    // The second file fits only the wide grade.
    const QJsonObject second = QJsonDocument::fromJson(lines[1].toUtf8()).object();
    QCOMPARE(second.value("closest").toObject().value("grade").toString(),
             QStringLiteral("Широкий"));
    QCOMPARE(second.value("matches").toArray().size(), 1);
    // The narrow grade is still listed for the second file, but with matched false.
    QVERIFY(!second.value("grades").toArray()[1].toObject().value("matched").toBool());

    // Another concentration: 16 and 4 fit no grade.
    const Run conc2 = run({"identify", "--type", "Бензины", "--conc", "2", "--json", close});
    QCOMPARE(conc2.exitCode, 0);
    const QJsonObject third = QJsonDocument::fromJson(conc2.out.toUtf8()).object();
    QCOMPARE(third.value("conc").toInt(), 2);
    QCOMPARE(third.value("status").toString(), QStringLiteral("no_grade"));
    QVERIFY(third.value("closest").isNull());
    QVERIFY(third.value("matches").toArray().isEmpty());
}

// Files of one batch with different methods: each file's components are named
// by its own method, whatever the files before it used.
void TestCliIdentify::methodChangesWithinBatch()
{
    const QString plain = writeChrom(QStringLiteral("plain.chr"), 8, 2);
    const QString swapped = writeChrom(QStringLiteral("swapped.chr"), 8, 2, 14, true);
    const QString wide = writeChrom(QStringLiteral("wide-plain.chr"), 5, 0.5);
    // swapped appears again after wide-plain, so the fourth line shows that the names used for the
    // third file do not carry over.
    const Run r = run({"identify", "--type", "Бензины", "--json", plain, swapped, wide, swapped});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    const char *expectedBest[] = {"Узкий", "Узкий", "Широкий", "Узкий"};
    for (int i = 0; i < 4; ++i) {
        const QJsonObject line = QJsonDocument::fromJson(lines[i].toUtf8()).object();
        QCOMPARE(line.value("closest").toObject().value("grade").toString(),
                 QString::fromUtf8(expectedBest[i]));
        const QJsonArray rows =
            line.value("grades").toArray()[1].toObject().value("rows").toArray();
        // Row 0 of the narrow grade is A. It reads 8 in every file but wide-plain.chr, where it is
        // 5, wherever A stands in the method.
        QCOMPARE(rows[0].toObject().value("measured").toDouble(), i == 2 ? 5.0 : 8.0);
    }
}

// Quotes, backslashes, control characters and characters outside the basic
// plane in the catalogue's texts reach a JSON reader unchanged.
void TestCliIdentify::jsonTextsKeptExactly()
{
    const QString gradeName = QStringLiteral("Сорт \"1\" \\ x\ty");
    const QString gostName =
        QStringLiteral("a\"b\\c\td\ne\rf") + QChar(0x01) + QString::fromUtf8("\xF0\x9F\x98\x80");
    {
        ScriptedDialogs dialogs;
        TDBModule module(m_location);
        // The new type goes into this case's own copy only.
        const int theme = module.InsertTheme(QStringLiteral("Особые"), {});
        const int mix = module.InsertMix(gradeName, {}, theme);
        module.InsertComponent(mix, 0, 10, QStringLiteral("A"), gostName, false, false);
    }
    // A = 8 lies in the new grade's range 0..10, so the grade matches and appears in matches.
    const QString chrom = writeChrom(QStringLiteral("texts.chr"), 8, 2);
    const Run r = run({"identify", "--type", "Особые", "--json", chrom});
    QCOMPARE(r.exitCode, 0);
    QJsonParseError error;
    const QJsonObject line = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
    // A single wrongly escaped character would fail parsing of the whole line, so the parse must
    // report no error before the texts are compared.
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(line.value("matches").toArray()[0].toObject().value("grade").toString(), gradeName);
    const QJsonObject grade = line.value("grades").toArray()[0].toObject();
    QCOMPARE(grade.value("grade").toString(), gradeName);
    QCOMPARE(grade.value("rows").toArray()[0].toObject().value("standard_name").toString(),
             gostName);
}

void TestCliIdentify::textTable()
{
    // A = 5 is below the narrow grade's 6 and B = 0.3 is below its 1, so only wide matches. That
    // gives three lines: the path, the header and one row.
    const QString wide = writeChrom(QStringLiteral("text.chr"), 5, 0.3);
    const Run r = run({"identify", "--type", "Бензины", wide});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], wide);
    QVERIFY(lines[1].contains(QStringLiteral("№ сорта")));
    QVERIFY(lines[1].contains(QStringLiteral("СКО")));
    // sqrt(0 / 2) for A at 5 in 0..10 and Z absent: 0; the closest, marked.
    QVERIFY2(lines[2].startsWith(QStringLiteral("* ")), qPrintable(lines[2]));
    QVERIFY(lines[2].contains(QStringLiteral("Широкий")));

    // A = 1 still lies in 0..10, so wide matches, but now with a nonzero rms.
    const QString off = writeChrom(QStringLiteral("off.chr"), 1, 0.3);
    const Run r2 = run({"identify", "--type", "Бензины", off});
    QCOMPARE(r2.exitCode, 0);
    // A at 1 in 0..10: sqrt(16 / 2) = 2,8284271 with the decimal comma.
    QVERIFY2(r2.out.contains(QStringLiteral("2,8284271")), qPrintable(r2.out));
}

void TestCliIdentify::unusableFilesAreSkipped()
{
    const QString good = writeChrom(QStringLiteral("good.chr"), 8, 2);
    // Version 13 is refused; its JSON error mentions an outdated format.
    const QString old = writeChrom(QStringLiteral("old.chr"), 8, 2, 13);
    // The chromatogram reads on past its damaged method, but a result from
    // part of the method is no result.
    const QString broken = writeChrom(QStringLiteral("broken.chr"), 8, 2, 14, false, true);
    // Never written, so opening it fails.
    const QString missing = m_dir.filePath(QStringLiteral("missing.chr"));
    // All unusable kinds come before the good file, whose line shows that identification continues
    // after failures.
    const Run r = run({"identify", "--type", "Бензины", "--json", missing, old, broken, good});
    // Exit 2 whenever any file is unusable, even though the good file is identified.
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.err.contains(QStringLiteral("velmarident: ") + missing
                           + QStringLiteral(": No such file or directory")));
    // For the outdated file the first message names only old.chr, not its full path; the format
    // version message follows on the next line.
    QVERIFY(r.err.contains(QStringLiteral("velmarident: old.chr\nvelmarident: Версия формата")));
    QVERIFY(r.err.contains(QStringLiteral("velmarident: Ошибка загрузки метода: the file cannot "
                                          "hold the records it claims")));
    QVERIFY(r.err.contains(broken + QStringLiteral(": not identified")));
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    // One line per file, in order; those that cannot be used say why.
    const auto line = [&](int i) { return QJsonDocument::fromJson(lines[i].toUtf8()).object(); };
    QCOMPARE(line(0).value("file").toString(), missing);
    // The error text is the system's message for a missing file.
    QCOMPARE(line(0).value("error").toString(), QStringLiteral("No such file or directory"));
    QCOMPARE(line(1).value("file").toString(), old);
    QVERIFY(line(1).value("error").toString().contains(QStringLiteral("устарел")));
    QCOMPARE(line(2).value("file").toString(), broken);
    QCOMPARE(line(2).value("error").toString(), QStringLiteral("Ошибка загрузки метода"));
    QVERIFY(line(2).value("detail").toString().startsWith(QStringLiteral("the file cannot")));
    // Only the broken file's line is checked for a code, in addition to error and detail.
    QCOMPARE(line(2).value("code").toString(), QStringLiteral("method_failed"));
    QVERIFY(line(2).value("matches").toArray().isEmpty());
    QCOMPARE(line(3).value("file").toString(), good);
    QVERIFY(line(3).value("error").isNull());
    QCOMPARE(line(3).value("closest").toObject().value("grade").toString(),
             QStringLiteral("Узкий"));

    // The text output shows no table for the broken file either.
    const Run text = run({"identify", "--type", "Бензины", broken});
    // Text mode also exits 2 and prints nothing on stdout.
    QCOMPARE(text.exitCode, 2);
    QVERIFY(text.out.isEmpty());
}

void TestCliIdentify::cutFilesAreNotIdentified_data()
{
    QTest::addColumn<int>("cut");    // bytes kept; negative: counted from the end
    QTest::addColumn<int>("length"); // where the file should end at least; 0: the whole file
    // Only this row gives an explicit length; the other rows expect the whole file's size.
    QTest::newRow("inside the header") << 100 << 12151;
    QTest::newRow("inside the signal") << 12151 + 2000 << 0;
    // -20 drops the last 20 bytes of the file.
    QTest::newRow("inside the records") << -20 << 0;
}

// A cut chromatogram gives no result, neither "no grade matches": the reader's
// message with where the file ends, an error line, exit 2; the other files of
// the run are identified.
void TestCliIdentify::cutFilesAreNotIdentified()
{
    QFETCH(int, cut);
    QFETCH(int, length);
    const QString good = writeChrom(QStringLiteral("whole.chr"), 8, 2);
    QFile file(good);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    // A negative cut counts from the end, so -20 on a file of N bytes keeps N - 20; a positive cut
    // keeps that many bytes.
    const qsizetype kept = cut < 0 ? whole.size() + cut : cut;
    const QString cutPath = m_dir.filePath(QStringLiteral("cut.chr"));
    QVERIFY(writeFile(cutPath, whole.left(kept)));
    // For the records row this reads "byte N - 20 из N". For the header row the second number is
    // 12151 whatever the cut file's size.
    const QString detail = QStringLiteral("файл обрывается на байте %1 из %2")
                               .arg(kept)
                               .arg(length == 0 ? whole.size() : length);

    // The cut file comes first, so the good file's line shows that the run goes on after it.
    const Run r = run({"identify", "--type", "Бензины", "--json", cutPath, good});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QStringLiteral("Ошибка приема хроматограммы: ") + detail),
             qPrintable(r.err));
    QVERIFY(r.err.contains(cutPath + QStringLiteral(": not identified")));
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const QJsonObject failed = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    QCOMPARE(failed.value("file").toString(), cutPath);
    QCOMPARE(failed.value("error").toString(), QStringLiteral("Ошибка приема хроматограммы"));
    QCOMPARE(failed.value("detail").toString(), detail);
    // The status is unusable, not no_grade, and matches stays empty.
    QCOMPARE(failed.value("status").toString(), QStringLiteral("unusable"));
    QVERIFY(failed.value("matches").toArray().isEmpty());
    QCOMPARE(QJsonDocument::fromJson(lines[1].toUtf8())
                 .object()
                 .value("closest")
                 .toObject()
                 .value("grade")
                 .toString(),
             QStringLiteral("Узкий"));

    const Run text = run({"identify", "--type", "Бензины", cutPath});
    QCOMPARE(text.exitCode, 2);
    QVERIFY(text.out.isEmpty());
}

void TestCliIdentify::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no type") << QStringList{"identify", "x.chr"} << "identify needs --type NAME";
    // A type of blanks only counts as no type at all.
    QTest::newRow("blank type") << QStringList{"identify", "--type", " ", "x.chr"}
                                << "identify needs --type NAME";
    QTest::newRow("no file") << QStringList{"identify", "--type", "Бензины"}
                             << "identify needs at least one FILE.chr or FOLDER";
    // Out-of-range and non-numeric values share one message.
    QTest::newRow("conc 0") << QStringList{"identify", "--type", "Бензины", "--conc", "0", "x"}
                            << "--conc takes 1, 2, 3 or 4";
    QTest::newRow("conc 5") << QStringList{"identify", "--type", "Бензины", "--conc", "5", "x"}
                            << "--conc takes 1, 2, 3 or 4";
    QTest::newRow("conc text") << QStringList{"identify", "--type", "Бензины", "--conc", "two", "x"}
                               << "--conc takes 1, 2, 3 or 4";
    // --conc as the last argument has no value to take.
    QTest::newRow("conc without value")
        << QStringList{"identify", "--type", "Бензины", "x", "--conc"}
        << "option --conc needs a value";
    QTest::newRow("unknown option")
        << QStringList{"identify", "--type", "Бензины", "--fast", "x"} << "unknown option --fast";
}

void TestCliIdentify::usage()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Run r = run(args);
    // Usage errors exit 1; problems found while running, such as an unknown type or an unusable
    // file, exit 2.
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.isEmpty());
    // The message must come first on stderr, followed somewhere by the pointer to --help.
    QVERIFY2(r.err.startsWith(QStringLiteral("velmarident: ") + message + QLatin1Char('\n')),
             qPrintable(r.err));
    QVERIFY(r.err.contains(QStringLiteral("velmarident: see velmarident identify --help\n")));
}

void TestCliIdentify::unknownType()
{
    const QString good = writeChrom(QStringLiteral("any.chr"), 8, 2);
    // No type is called Масла. That is exit 2, unlike the ambiguous names of typesOfOneName, which
    // exit 1.
    const Run r = run({"identify", "--type", "Масла", good});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(
        r.err.startsWith(QStringLiteral("velmarident: no type named \"Масла\" in the catalogue ")),
        qPrintable(r.err));
    QVERIFY(r.out.isEmpty());

    // Surrounding blanks and letter case do not matter.
    const Run found = run({"identify", "--type", "  бензины ", good});
    // The same file is then identified normally.
    QCOMPARE(found.exitCode, 0);
}

void TestCliIdentify::typesOfOneName_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // Trailing blanks are ignored, so "Смазки" answers to both Смазки and "Смазки ", keys 3 and 4.
    QTest::newRow("same name") << "Смазки" << 1
                               << "--type \"Смазки\" names 2 types of the catalogue: "
                                  "\"Смазки\" (key 3), \"Смазки \" (key 4);";
    // Ignoring letter case, ПРИСАДКИ answers to both Присадки and присадки.
    QTest::newRow("same but for letter case")
        << "ПРИСАДКИ" << 1
        << "--type \"ПРИСАДКИ\" names 2 types of the catalogue: \"Присадки\" (key 5), "
           "\"присадки\" (key 6);";
    // Case-insensitively it equals both types, yet spelled exactly like one of them it picks that
    // one alone and exits 0.
    QTest::newRow("one of exactly that name") << "присадки" << 0 << "";
}

// Several types answering to --type are a usage error naming them all, not
// the first of them taken silently.
void TestCliIdentify::typesOfOneName()
{
    QFETCH(QString, type);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString good = writeChrom(QStringLiteral("any.chr"), 8, 2);
    const Run r = run({"identify", "--type", type, good});
    QCOMPARE(r.exitCode, exitCode);
    // The message is empty and unchecked for the row that succeeds.
    if (exitCode != 0) {
        QVERIFY2(r.err.startsWith(QStringLiteral("velmarident: ") + message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }
}

// Builds main without a GUI application object.
QTEST_GUILESS_MAIN(TestCliIdentify)
#include "test_cliidentify.moc"
