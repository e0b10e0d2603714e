// velmarident report: the three reports written as PDF from the example
// catalogue and an example chromatogram, usage errors, and outputs that
// cannot be written.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestCliReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reportsAsPdf_data();
    void reportsAsPdf();
    void formatByEnding_data();
    void formatByEnding();
    void usage_data();
    void usage();
    void inputsThatCannotBeUsed_data();
    void inputsThatCannotBeUsed();
    void failedWriteKeepsTheOldFile();

private:
    struct Run {
        int exitCode;
        QString out;
        QString err;
    };
    Run velmarident(QStringList arguments) const;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

namespace {

const QString Diesel = QStringLiteral("Дизельное топливо");

bool isPdf(const QString &file)
{
    QFile pdf(file);
    return pdf.open(QIODevice::ReadOnly) && pdf.read(5) == "%PDF-";
}

} // namespace

TestCliReport::Run TestCliReport::velmarident(QStringList arguments) const
{
    arguments.prepend(path(QStringLiteral("velmarbase2.db")));
    arguments.prepend(QStringLiteral("--db"));
    QProcess process;
    // No display: the tool draws on the offscreen platform by itself.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VELMARIDENT_EXE), arguments);
    if (!process.waitForFinished(120000))
        return {-1, {}, QStringLiteral("did not finish")};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

void TestCliReport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QProcess init;
    init.start(QStringLiteral(VELMARIDENT_EXE),
               {QStringLiteral("init-db"), path(QStringLiteral("velmarbase2.db")),
                QStringLiteral("--example")});
    QVERIFY(init.waitForFinished(60000));
    QCOMPARE(init.exitCode(), 0);
    QProcess make;
    make.start(QStringLiteral(MAKECHROM_EXE),
               {QStringLiteral(EXAMPLES_DIR "/chromatograms/diesel.json"),
                path(QStringLiteral("diesel.chr"))});
    QVERIFY(make.waitForFinished(60000));
    QCOMPARE(make.exitCode(), 0);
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
#ifndef VELMAR_CLI_CHART
    images = 0;
#endif
    arguments.replaceInStrings(QStringLiteral("DIESEL"), path(QStringLiteral("diesel.chr")));
    const QString out = path(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
    const Run run = velmarident(arguments << QStringLiteral("-o") << out);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY(isPdf(out));
    QCOMPARE(run.out, out + QStringLiteral(": ") + pages + QLatin1Char('\n'));

    // The result and comparison reports carry the chart's picture unless it
    // was switched off.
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
    QVERIFY(run.err.contains(QLatin1String("report catalogue --type NAME")));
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
        << "Версия формата хроматограммы не совпадает";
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

QTEST_GUILESS_MAIN(TestCliReport)
#include "test_clireport.moc"
