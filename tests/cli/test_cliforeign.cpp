// velmarident on chromatograms of other data systems: an ANDI/AIA file and a
// peak table give the same identification as a *.chr with the same components
// and amounts; the format in the JSON lines, a concentration the file lacks,
// the folder walk, refused files and the chrom summary.
#include "andiwriter.h"
#include "chromwriter.h"
#include "recordfields.h"
#include "scripteddialogs.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"
#include "toolrun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace ChromWriter;

// A catalogue with one type, Газы, of two grades is built once. Each test then writes
// chromatograms into m_dir and reads the JSON that identify or chrom gives back.
class TestCliForeign : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameResultAsChr_data();
    void sameResultAsChr();
    void absentConcentration_data();
    void absentConcentration();
    void refusedFiles_data();
    void refusedFiles();
    void folderWalk_data();
    void folderWalk();
    void chromSummary();

private:
    using Run = ToolRun;
    // Each run gets --db on the test catalogue first and a 60-second limit.
    Run run(const QStringList &args);
    // Options come in this order: --type Газы and --json, then the extra options, then the path
    // last.
    QJsonObject identifyOne(const QString &path, const QStringList &more = {});
    // Writes bytes under m_dir and returns the full path.
    QString put(const QString &name, const QByteArray &bytes);
    QString writeChr(const QString &name, double methane, double ethane);
    QString writeAndi(const QString &name, double methane, double ethane);
    QString writeCsv(const QString &name, double methane, double ethane);

    // Filled once in initTestCase and never changed by the tests.
    TempCatalogue m_catalogue;
    // Shared by all tests and rows, so file names differ by row (sameResultAsChr uses the data
    // tag).
    QTemporaryDir m_dir;
};

void TestCliForeign::initTestCase()
{
    ScriptedDialogs dialogs;
    TDBModule module(m_catalogue.path());
    const int theme = module.InsertTheme(QStringLiteral("Газы"), {});
    const int natural = module.InsertMix(QStringLiteral("Природный"), {}, theme);
    // Amounts are matched by component name. The sameResultAsChr rows show that 95.5 methane with
    // 3.25 ethane falls in this grade, 62.5 with 15 in Попутный, and 85 with 7.75 in neither.
    module.InsertComponent(natural, 94.2, 100, QStringLiteral("Метан"), {}, false, false);
    module.InsertComponent(natural, 1, 5, QStringLiteral("Этан"), {}, false, false);
    const int associated = module.InsertMix(QStringLiteral("Попутный"), {}, theme);
    module.InsertComponent(associated, 50, 80, QStringLiteral("Метан"), {}, false, false);
    module.InsertComponent(associated, 10, 20, QStringLiteral("Этан"), {}, false, false);
}

TestCliForeign::Run TestCliForeign::run(const QStringList &args)
{
    return runTool(QStringLiteral(VELMARIDENT_EXE),
                   QStringList{QStringLiteral("--db"), m_catalogue.path()} + args, 60000);
}

QJsonObject TestCliForeign::identifyOne(const QString &path, const QStringList &more)
{
    const Run r =
        run(QStringList{"identify", "--type", "Газы", "--json"} + more + QStringList{path});
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() != 1)
        qWarning("identify %s: %s", qPrintable(path), qPrintable(r.err));
    return lines.size() == 1 ? QJsonDocument::fromJson(lines.front().toUtf8()).object()
                             : QJsonObject();
}

QString TestCliForeign::put(const QString &name, const QByteArray &bytes)
{
    // Missing subfolders are created first; folderWalk passes names such as "walk/a.chr".
    const QString path = m_dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A failed write stops the whole test program with qFatal.
    if (!writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString TestCliForeign::writeChr(const QString &name, double methane, double ethane)
{
    // The method lists the components in this order, and addIdent refers to them by index: 0 for
    // methane, 1 for ethane.
    MethodImage method;
    method.addComp(QStringLiteral("Метан"));
    method.addComp(QStringLiteral("Этан"));
    ChromImage image;
    image.setMethod(method);
    image.header.bChrom_Version = 14;
    image.addIdent(0, methane, 0, 0, 0);
    image.addIdent(1, ethane, 0, 0, 0);
    image.syncCounts();
    return put(name, image.write());
}

// Sets the amount unit to percent; names and amounts pair up by position.
QString TestCliForeign::writeAndi(const QString &name, double methane, double ethane)
{
    // An unnamed peak between them, left out as the reader does.
    return put(name, AndiWriter::chromatogram()
                         .text(QStringLiteral("peak_amount_unit"), "%")
                         .peaks({"Метан", "", "Этан"}, {methane, 0.5, ethane})
                         .bytes());
}

QString TestCliForeign::writeCsv(const QString &name, double methane, double ethane)
{
    // Semicolon-separated, with a decimal comma and 17 significant digits, so each double
    // round-trips. For example, 3.1 is written as "3,1000000000000001". The text is encoded as
    // CP1251.
    const QString text = QStringLiteral("Компонент;Время;Концентрация\nМетан;1,2;%1\nЭтан;2,4;%2\n")
                             .arg(QString::number(methane, 'g', 17).replace('.', ','),
                                  QString::number(ethane, 'g', 17).replace('.', ','));
    return put(name, EncodeCp1251(text));
}

void TestCliForeign::sameResultAsChr_data()
{
    QTest::addColumn<double>("methane");
    QTest::addColumn<double>("ethane");
    QTest::addColumn<QString>("status");

    QTest::newRow("natural") << 95.5 << 3.25 << QStringLiteral("graded");
    QTest::newRow("associated") << 62.5 << 15.0 << QStringLiteral("graded");
    QTest::newRow("neither") << 85.0 << 7.75 << QStringLiteral("no_grade");
    // Amounts a float cannot hold exactly, one on a grade's limit.
    QTest::newRow("on the limit") << 94.2 << 3.1 << QStringLiteral("graded");
    // Lies a hair under the grade's lower methane bound of 94.2, so no grade matches.
    QTest::newRow("just below the limit") << 94.19999 << 3.1 << QStringLiteral("no_grade");
}

void TestCliForeign::sameResultAsChr()
{
    QFETCH(double, methane);
    QFETCH(double, ethane);
    QFETCH(QString, status);
    // Spaces become underscores, giving one file name per row.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');

    QJsonObject chr = identifyOne(writeChr(tag + QStringLiteral(".chr"), methane, ethane));
    QJsonObject andi = identifyOne(writeAndi(tag + QStringLiteral(".cdf"), methane, ethane));
    QJsonObject csv = identifyOne(writeCsv(tag + QStringLiteral(".csv"), methane, ethane));
    // The .chr result is checked against the row's status; the ANDI and CSV results must then
    // equal it.
    QCOMPARE(chr.value("status").toString(), status);
    QCOMPARE(chr.value("format").toString(), QStringLiteral("chr"));
    QCOMPARE(andi.value("format").toString(), QStringLiteral("andi"));
    QCOMPARE(csv.value("format").toString(), QStringLiteral("csv"));
    // What the identification gave is the same; the file's own facts differ.
    for (const char *key : {"file", "file_sha256", "format", "run", "analysis_time", "operator",
                            "sample_place", "sample"}) {
        chr.remove(QLatin1String(key));
        andi.remove(QLatin1String(key));
        csv.remove(QLatin1String(key));
    }
    // Guards against two empty results comparing equal.
    QVERIFY(!chr.value("grades").toArray().isEmpty());
    QCOMPARE(andi, chr);
    QCOMPARE(csv, chr);
}

void TestCliForeign::absentConcentration_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("conc");
    QTest::addColumn<QString>("code");

    // A file written by writeAndi or writeCsv has one concentration, so asking for 2 or 4 finds
    // none. The two-column table has concentrations 1 and 2, so 2 is read and 3 is absent.
    QTest::newRow("ANDI, conc 2") << QStringLiteral("andi") << QStringLiteral("2")
                                  << QStringLiteral("no_concentration");
    QTest::newRow("one column, conc 4")
        << QStringLiteral("csv") << QStringLiteral("4") << QStringLiteral("no_concentration");
    QTest::newRow("two columns, conc 2")
        << QStringLiteral("csv2") << QStringLiteral("2") << QString();
    QTest::newRow("two columns, conc 3")
        << QStringLiteral("csv2") << QStringLiteral("3") << QStringLiteral("no_concentration");
}

void TestCliForeign::absentConcentration()
{
    QFETCH(QString, file);
    QFETCH(QString, conc);
    QFETCH(QString, code);

    QString path;
    if (file == QLatin1String("andi"))
        path = writeAndi(QStringLiteral("conc.cdf"), 95.5, 3.25);
    else if (file == QLatin1String("csv"))
        path = writeCsv(QStringLiteral("conc.csv"), 95.5, 3.25);
    else
        path = put(QStringLiteral("conc2.csv"), "Name,Conc 1,Conc 2\nМетан,95.5,95.5\nЭтан,3,3\n");
    const QJsonObject line = identifyOne(path, {QStringLiteral("--conc"), conc});
    // The requested concentration number is echoed even when the file is unusable.
    QCOMPARE(line.value("conc").toInt(), conc.toInt());
    if (code.isEmpty()) {
        QCOMPARE(line.value("status").toString(), QStringLiteral("graded"));
        return;
    }
    // A missing concentration makes the file unusable, with a code and a message that starts by
    // naming the number.
    QCOMPARE(line.value("status").toString(), QStringLiteral("unusable"));
    QCOMPARE(line.value("code").toString(), code);
    QVERIFY2(line.value("error").toString().startsWith(
                 QStringLiteral("В файле нет концентрации %1").arg(conc)),
             qPrintable(line.value("error").toString()));
}

void TestCliForeign::refusedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("error");

    // An ANDI file built on the mass spectrometry template is recognised and refused as not being
    // a chromatogram.
    QTest::newRow("ANDI mass spectrometry")
        << QStringLiteral("ms.cdf")
        << AndiWriter()
               .text(QStringLiteral("ms_template_revision"), "1.0.1")
               .numbers(QStringLiteral("mass_values"), QStringLiteral("point_number"), {16, 30})
               .bytes()
        << QStringLiteral("not_a_chromatogram")
        << QStringLiteral("Файл ANDI масс-спектрометрии, а не хроматограмма");
    QTest::newRow("netCDF-4") << QStringLiteral(
        "four.cdf") << AndiWriter::chromatogram().peaks({"Метан"}, {95.5}).bytes(NC_NETCDF4)
                              << QStringLiteral("not_a_chromatogram")
                              << QStringLiteral("Файл netCDF-4 (HDF5)");
    // The same chromatogram with its last four bytes cut off must be reported as damaged.
    const QByteArray whole = AndiWriter::chromatogram().peaks({"Метан"}, {95.5}).bytes();
    QTest::newRow("cut ANDI file")
        << QStringLiteral("cut.cdf") << whole.left(whole.size() - 4) << QStringLiteral("damaged")
        << QStringLiteral("Файл ANDI/AIA повреждён");
    // A table whose header has no known words is not taken for a peak table.
    QTest::newRow("table without header words")
        << QStringLiteral("t.csv") << QByteArray("a;b\n1;2\n")
        << QStringLiteral("not_a_chromatogram") << QStringLiteral("Таблица пиков не читается");
}

void TestCliForeign::refusedFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, code);
    QFETCH(QString, error);
    // Each row has to provide something to write.
    QVERIFY(!bytes.isEmpty());

    const QString path = put(name, bytes);
    const Run r = run({"identify", "--type", "Газы", "--json", path});
    // A refused file still gives one JSON line on stdout, together with exit code 2.
    QCOMPARE(r.exitCode, 2);
    const QJsonObject line = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(line.value("status").toString(), QStringLiteral("unusable"));
    QCOMPARE(line.value("code").toString(), code);
    QVERIFY2(line.value("error").toString().startsWith(error),
             qPrintable(line.value("error").toString()));
    // The format reflects how the file was recognised: csv for the table and andi for every .cdf
    // row.
    QCOMPARE(line.value("format").toString(),
             name.endsWith(QLatin1String(".csv")) ? QStringLiteral("csv") : QStringLiteral("andi"));
}

void TestCliForeign::folderWalk_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("files");

    // By default the walk takes .chr and .cdf in any letter case and passes over .csv, .txt and
    // .met. --include adds patterns, and results come in name order.
    QTest::newRow("chr and cdf") << QStringList()
                                 << QStringList{QStringLiteral("a.chr"), QStringLiteral("b.CDF")};
    QTest::newRow("--include '*.csv'")
        << QStringList{QStringLiteral("--include"), QStringLiteral("*.csv")}
        << QStringList{QStringLiteral("a.chr"), QStringLiteral("b.CDF"), QStringLiteral("c.csv")};
    // Both "--include=PATTERN" and "--include PATTERN" are accepted. "*.TXT" takes d.txt, so
    // patterns ignore letter case.
    QTest::newRow("two patterns") << QStringList{QStringLiteral("--include=*.csv"),
                                                 QStringLiteral("--include"),
                                                 QStringLiteral("*.TXT")}
                                  << QStringList{QStringLiteral("a.chr"), QStringLiteral("b.CDF"),
                                                 QStringLiteral("c.csv"), QStringLiteral("d.txt")};
}

void TestCliForeign::folderWalk()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, files);

    const QString folder = m_dir.filePath(QStringLiteral("walk"));
    // Only the first row builds the folder; later rows reuse the same files.
    if (!QFileInfo::exists(folder)) {
        writeChr(QStringLiteral("walk/a.chr"), 95.5, 3.25);
        writeAndi(QStringLiteral("walk/b.CDF"), 95.5, 3.25);
        writeCsv(QStringLiteral("walk/c.csv"), 95.5, 3.25);
        writeCsv(QStringLiteral("walk/d.txt"), 95.5, 3.25);
        put(QStringLiteral("walk/e.met"), "not taken");
    }
    const Run r =
        run(QStringList{"identify", "--type", "Газы", "--json"} + options + QStringList{folder});
    // Every file that is taken is graded, so the walk ends with exit code 0.
    QCOMPARE(r.exitCode, 0);
    QStringList taken;
    for (const QString &line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        QCOMPARE(object.value("status").toString(), QStringLiteral("graded"));
        taken << QFileInfo(object.value("file").toString()).fileName();
    }
    // Compares names and order; e.met is never listed.
    QCOMPARE(taken, files);
}

void TestCliForeign::chromSummary()
{
    // An ANDI file with operator, injection time, amount unit, three peaks (one of them unnamed)
    // and a three-point signal sampled every 0.25.
    const QString path =
        put(QStringLiteral("signal.cdf"),
            AndiWriter::chromatogram()
                .text(QStringLiteral("operator_name"), "Иванов")
                .text(QStringLiteral("injection_date_time_stamp"), "20240315143005+0300")
                .text(QStringLiteral("peak_amount_units"), "mg/m3")
                .peaks({"Метан", "", "Этан"}, {95.5, 1, 3.25})
                .numbers(QStringLiteral("ordinate_values"), QStringLiteral("point_number"),
                         {1.5, 2.5, -0.5})
                .scalar(QStringLiteral("actual_sampling_interval"), 0.25)
                .bytes());
    // chrom summarises the file as a single JSON object; --signal adds signal statistics.
    const Run r = run({"chrom", "--json", "--signal", path});
    QCOMPARE(r.exitCode, 0);
    const QJsonObject object = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(object.value("format").toString(), QStringLiteral("andi"));
    // An ANDI file has no version, so the field is null.
    QVERIFY(object.value("version").isNull());
    QCOMPARE(object.value("operator").toString(), QStringLiteral("Иванов"));
    // The injection time comes out in ISO form: the clock time as written, with the offset
    // dropped.
    QCOMPARE(object.value("analysis_time").toString(), QStringLiteral("2024-03-15T14:30:05"));
    QCOMPARE(object.value("amount_unit").toString(), QStringLiteral("mg/m3"));
    // The unnamed peak is counted as skipped, leaving two components with one concentration each.
    QCOMPARE(object.value("unnamed_peaks_skipped").toInt(), 1);
    QCOMPARE(object.value("concentrations").toInt(), 1);
    const QJsonArray components = object.value("components").toArray();
    QCOMPARE(components.size(), 2);
    QCOMPARE(components[1].toObject().value("name").toString(), QStringLiteral("Этан"));
    QCOMPARE(components[1].toObject().value("conc").toArray()[0].toDouble(), 3.25);
    // The method is made from the named components, so it has two entries as well.
    const QJsonArray method = object.value("method").toObject().value("components").toArray();
    QCOMPARE(method.size(), 2);
    const QJsonObject signal = object.value("signal").toArray()[0].toObject();
    QCOMPARE(signal.value("samples").toInt(), 3);
    QCOMPARE(signal.value("min").toDouble(), -0.5);
    QCOMPARE(signal.value("max").toDouble(), 2.5);
    // The sum of the samples: 1.5 + 2.5 - 0.5 = 3.5; min and max are -0.5 and 2.5.
    QCOMPARE(signal.value("sum").toDouble(), 3.5);
    QCOMPARE(signal.value("sampling_interval").toDouble(), 0.25);
}

QTEST_GUILESS_MAIN(TestCliForeign)
#include "test_cliforeign.moc"
