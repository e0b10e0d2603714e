// Every export format on real reports: the file is read back by a reader of
// its own (pdftotext, unrtf, Python's zip, XML and HTML readers, Qt's picture
// readers, tiffinfo) and must hold the report's texts, numbers and pictures;
// a write that fails keeps the earlier files.
#include "exportformats.h"
#include "exportgrid.h"
#include "filewriteerror.h"
#include "fullfilesystem.h"
#include "numbertext.h"
#include "pagepictures.h"
#include "reporterror.h"
#include "reportfixture.h"
#include "reportinspect.h"
#include "texportmod.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using Component = ReportFixture::Component;

namespace {

// What the catalogue report prints: texts, and numbers with the decimal comma.
const QStringList Texts{"Бензины", "А-92", "А-95", "ГОСТ Бензол", "ГОСТ Толуол", "Бензол / Арены"};
// The report's numbers as printed, with the decimal comma; each entry pairs by position with
// Numbers below, so "12,5" must come back from a spreadsheet as the double 12.5 and no longer as
// this text.
const QStringList NumberTexts{"0,5", "100", "42", "0,25", "12,5", "3,25"};
// Compared exactly through a QSet of doubles, so each value must come back equal to the double the
// C++ literal gives, with no rounding on the way through the file.
const std::vector<double> Numbers{0.5, 100, 42, 0.25, 12.5, 3.25};
// The sample's description on the result report: two lines of one cell.
const QStringList SampleLines{"Место отбора: Резервуар 3", "СУГ, партия 118"};
// The size of each graph on the result report: initTestCase checks every picture it finds against
// it, and the readers report pictures as [width, height] arrays that are compared with it.
constexpr QSize PictureSize(690, 850);
// Page pictures written as BMP, JPEG, GIF or TIFF must come out at exactly 794 x 1123 pixels.
constexpr QSize PageSize(794, 1123); // A4 at 96 dpi

// exitCode stays -1 when the tool did not finish in time or did not end normally, so any check for
// exit code 0 fails then.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Waits up to two minutes. On a timeout it returns the default Run, with -1 and no output, instead
// of whatever the tool had written so far.
Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(120000))
        return result;
    // A crash counts as -1 whatever exitCode() would say, so a reader that dies can never pass as
    // a clean exit.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// Returns an empty string when the program is in neither place. The callers turn that into QSKIP,
// so a missing tool skips a case instead of failing it.
QString tool(const QString &name)
{
    // Debian's own first: a user's PATH may hold other builds.
    const QString system = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/bin")});
    return system.isEmpty() ? QStandardPaths::findExecutable(name) : system;
}

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE inside a void helper only return from the helper. The failure is recorded,
// but the calling test goes on after it.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), data.size());
}

// Everything in a folder, hidden files too: no temporary file may be left.
QStringList folderEntries(const QString &folder)
{
    // System entries are listed too. The sort makes two listings, taken before and after an
    // export, compare equal whatever order the directory gives.
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                 | QDir::NoDotAndDotDot);
    entries.sort();
    return entries;
}

// Duplicates collapse and order is lost, so the checks on this set test membership only, never a
// count.
QSet<double> numberSet(const QJsonArray &numbers)
{
    QSet<double> result;
    for (const QJsonValue &value : numbers)
        result.insert(value.toDouble());
    return result;
}

// The whole process in the Russian locale while it lives, as a desktop
// session or a shell with LC_ALL=ru_RU.UTF-8 runs the program: the C
// library's decimal separator is a comma.
class RussianLocale
{
public:
    // m_saved is declared before m_active, so the current name is read before the switch; in the
    // other order it would save the Russian locale. The name is copied into a std::string because
    // the next setlocale call may overwrite the buffer it returned.
    RussianLocale()
        : m_saved(std::setlocale(LC_ALL, nullptr))
        , m_active(std::setlocale(LC_ALL, "ru_RU.UTF-8") != nullptr)
    {
    }
    // Restores the saved locale even when the switch failed, or when a check in the scope returned
    // early, so later tests run in the locale they started with.
    ~RussianLocale() { std::setlocale(LC_ALL, m_saved.c_str()); }
    RussianLocale(const RussianLocale &) = delete;
    RussianLocale &operator=(const RussianLocale &) = delete;

    // False when ru_RU.UTF-8 is not installed on the machine; the test then skips.
    bool active() const { return m_active; }

private:
    const std::string m_saved;
    const bool m_active;
};

// Accepts a pixel near pure red, leaving room for JPEG and GIF to shift the colour: (230, 40, 20)
// passes, (180, 0, 0) does not.
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 70 && qBlue(pixel) < 70;
}

} // namespace

// Qt Test runs these slots in declaration order after initTestCase, which builds the two reports
// every other test exports. Files written to m_dir by one test stay there for the tests after it.
class TestExports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void documentsHoldTheTexts_data();
    void documentsHoldTheTexts();
    void spreadsheetsKeepNumbers_data();
    void spreadsheetsKeepNumbers();
    void numbersInARussianLocale_data();
    void numbersInARussianLocale();
    void picturesOfTheResultReport_data();
    void picturesOfTheResultReport();
    void onePicturePerPage_data();
    void onePicturePerPage();
    void multiPageTiff();
    void spreadsheetXmlLeavesOutFootersEmptyRowsAndPictures();
    void failedWriteKeepsEarlierFiles_data();
    void failedWriteKeepsEarlierFiles();
    void pageNameTakenByAFolderPutsNoPageInPlace();
    void readOnlyFileIsRefused_data();
    void readOnlyFileIsRefused();
    void privateFileStaysPrivate_data();
    void privateFileStaysPrivate();
    void everyTextFitsItsCell_data();
    void everyTextFitsItsCell();
    void reportWithoutPagesIsRefused();
    void tallCellsKeepTheCellsBesideThem_data();
    void tallCellsKeepTheCellsBesideThem();

private:
    // Runs the read-back script through python3 with the kind and the path. It returns an empty
    // object when python3 is missing, when the script fails (its stderr is logged) or when the
    // output is not a JSON object, and callers treat empty as failure.
    QJsonObject readBack(const QString &kind, const QString &path);
    // Exports report over an earlier file of that name; false on failure.
    bool exportOver(const PreparedReport &report, ExportFormat format, const QString &path);

    std::unique_ptr<ReportFixture> f;
    // One page, as initTestCase checks; most text and spreadsheet tests export it.
    PreparedReport m_catalogue;
    PreparedReport m_result; // pages of two grades, each grade with the red graph picture
    std::vector<std::pair<int, QRectF>> m_pictures; // page and place of each picture
    // One exporter for every test. exportOver catches the errors it throws as VelmarError.
    TExportMod m_exports;
    QTemporaryDir m_dir;
};

// Builds both reports once: the catalogue from one type with two grades, and the result report
// after a comparison in which both grades match.
void TestExports::initTestCase()
{
    QVERIFY(m_dir.isValid());
    f = std::make_unique<ReportFixture>();
    const int type = f->addType(QStringLiteral("Бензины"), QStringLiteral("Описание типа"));
    f->addGrade(type, QStringLiteral("А-92"), {{"Бензол", 0.5, 100}, {"Арены", 0, 42, true}},
                {{"Бензол", "Арены", 0.25, 2}});
    f->addGrade(type, QStringLiteral("А-95"), {{"Толуол", 12.5, 80}, {"Ксилол", 3.25, 4}});
    f->selectType(type);
    f->printing->Settings.PrintTypeSelect = 1;
    f->printing->Settings.MixDetailBox = {false, true, true};
    m_catalogue = f->printing->PrintMixReport();
    // The catalogue must fit on one page: the tests look for "1/1" in its footer and expect one
    // table or one sheet in ODT, ODS and XLSX.
    QCOMPARE(m_catalogue.pageCount(), 1);

    // Both grades match: the result report has a page for each, with the graph.
    f->setChromatogram(QStringLiteral("Бензол=10; Арены=10; Толуол=20; Ксилол=3.5"));
    f->printing->SetMinAssRecNo(f->module->AllMixCompare());
    f->compareOnScroll();
    f->printing->Settings.ResultPrintTypeSelect = 1;
    // Both lines of the sample description go into one cell through the newline.
    // picturesOfTheResultReport checks that ODT and ODS give each line a paragraph of its own.
    f->module->SetPrintedProbe(SampleLines.join(QLatin1Char('\n')));
    m_result = f->printing->PrintResultReport();
    // At least two pages, and exactly two graph pictures are checked below.
    QVERIFY(m_result.pageCount() >= 2);
    // Each graph becomes a plain red picture of its size, easy to find again
    // in every output.
    QImage chart(PictureSize, QImage::Format_RGB32);
    // One red image takes the place of every graph, so each output has a picture of known size and
    // colour. All the items share this single instance through the shared_ptr.
    chart.fill(Qt::red);
    const auto red = std::make_shared<ImagePicture>(chart);
    for (int page = 0; page < m_result.pageCount(); ++page)
        for (PreparedItem &item : m_result.pages[std::size_t(page)].items)
            if (item.kind == PreparedItem::Kind::Picture && item.picture) {
                // The new image keeps the old size, so the item's place and the 690 x 850 checks
                // in the readers still hold.
                QCOMPARE(item.picture->size(), PictureSize);
                item.picture = red;
                // Keeps the 0-based page index and the rectangle, so onePicturePerPage can sample
                // the centre pixel of each picture on its page.
                m_pictures.emplace_back(page, item.rect);
            }
    // Two pictures: the count each format's reader must report for m_result.
    QCOMPARE(m_pictures.size(), std::size_t(2));
}

QJsonObject TestExports::readBack(const QString &kind, const QString &path)
{
    const QString python = tool(QStringLiteral("python3"));
    if (python.isEmpty())
        return {};
    // The script's path comes from the READBACK_PY macro. Its stdout must be the JSON object the
    // tests index by "texts", "numbers", "pictures" and "info".
    const Run result = run(python, {QStringLiteral(READBACK_PY), kind, path});
    if (result.exitCode != 0) {
        qWarning("readback.py %s: %s", qPrintable(kind), result.err.constData());
        return {};
    }
    return QJsonDocument::fromJson(result.out).object();
}

// True only when the export throws no VelmarError and the file no longer starts with the marker
// written first, so an export that silently leaves the earlier file also counts as a failure.
// Other exception types are not caught here.
bool TestExports::exportOver(const PreparedReport &report, ExportFormat format, const QString &path)
{
    // An earlier file of that name is replaced without asking.
    QFile earlier(path);
    if (!earlier.open(QIODevice::WriteOnly) || earlier.write("earlier contents") < 0)
        return false;
    earlier.close();
    try {
        m_exports.Export(report, format, path);
    } catch (const VelmarError &e) {
        qWarning("%s", qPrintable(e.fullText()));
        return false;
    }
    // Page 1 of a multi-file format is named as the path itself, so checking this one file also
    // covers the formats that write a file per page.
    return !readAll(path).startsWith("earlier contents");
}

// Each document format with the reader that takes its text back out.
void TestExports::documentsHoldTheTexts_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("reader"); // readback.py's kind, or "pdf"
    QTest::newRow("pdf") << int(ExportFormat::Pdf) << "pdf";
    QTest::newRow("rtf") << int(ExportFormat::Rtf) << "rtf";
    QTest::newRow("html") << int(ExportFormat::Html) << "html";
    QTest::newRow("odt") << int(ExportFormat::Odt) << "odt";
}

void TestExports::documentsHoldTheTexts()
{
    QFETCH(int, format);
    QFETCH(QString, reader);
    const ExportFilter &filter = ExportFormats::filter(ExportFormat(format));
    const QString path = m_dir.filePath(QStringLiteral("каталог.") + filter.suffixes.first());
    // Fails unless the earlier file of the same name was replaced.
    QVERIFY(exportOver(m_catalogue, ExportFormat(format), path));

    QString text;
    // pdftotext writes the text to stdout when given "-" as its output file.
    if (reader == QLatin1String("pdf")) {
        const QString pdftotext = tool(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const Run result = run(pdftotext, {path, QStringLiteral("-")});
        QCOMPARE(result.exitCode, 0);
        text = QString::fromUtf8(result.out);
    } else {
        // The rtf kind of the read-back needs unrtf, so without unrtf the case is skipped rather
        // than failed.
        if (reader == QLatin1String("rtf") && tool(QStringLiteral("unrtf")).isEmpty())
            QSKIP("unrtf is not installed");
        const QJsonObject found = readBack(reader, path);
        QVERIFY2(!found.isEmpty(), "the file could not be read back");
        QStringList texts;
        for (const QJsonValue &value : found[QStringLiteral("texts")].toArray())
            texts << value.toString();
        text = texts.join(QLatin1Char('\n'));
        // OpenDocument packaging puts the "mimetype" entry first and uncompressed, so tools can
        // identify the file from its first bytes. There is also no entry outside the manifest and
        // one table per page of the catalogue.
        if (reader == QLatin1String("odt")) {
            const QJsonObject info = found[QStringLiteral("info")].toObject();
            QCOMPARE(info[QStringLiteral("first")].toString(), QStringLiteral("mimetype"));
            QVERIFY(info[QStringLiteral("firstStored")].toBool());
            QCOMPARE(info[QStringLiteral("mimetype")].toString(),
                     QStringLiteral("application/vnd.oasis.opendocument.text"));
            QCOMPARE(info[QStringLiteral("unlisted")].toArray().size(), 0);
            QCOMPARE(info[QStringLiteral("language")].toString(), QStringLiteral("en"));
            QCOMPARE(info[QStringLiteral("tables")].toInt(), m_catalogue.pageCount());
        }
    }
    // Every text and every number as printed must appear. In a document the numbers stay text with
    // their comma.
    for (const QString &expected : Texts + NumberTexts)
        QVERIFY2(text.contains(expected),
                 qPrintable(expected + QStringLiteral(" missing in:\n") + text));
    // The footer's "page/pages" too: the page footer is kept.
    QVERIFY(text.contains(QStringLiteral("1/1")));
    // No staging file may remain. m_dir is shared, so this also covers the files of tests that ran
    // earlier.
    QCOMPARE(folderEntries(m_dir.path()).filter(QStringLiteral("velmar")), QStringList());
}

// The three spreadsheet formats, each read back as cells with types.
void TestExports::spreadsheetsKeepNumbers_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("reader");
    QTest::newRow("ods") << int(ExportFormat::Ods) << "ods";
    QTest::newRow("xlsx") << int(ExportFormat::Xlsx) << "xlsx";
    QTest::newRow("xml") << int(ExportFormat::SpreadsheetXml) << "xml";
}

void TestExports::spreadsheetsKeepNumbers()
{
    QFETCH(int, format);
    QFETCH(QString, reader);
    const ExportFilter &filter = ExportFormats::filter(ExportFormat(format));
    const QString path = m_dir.filePath(QStringLiteral("таблица.") + filter.suffixes.first());
    QVERIFY(exportOver(m_catalogue, ExportFormat(format), path));
    const QJsonObject found = readBack(reader, path);
    QVERIFY2(!found.isEmpty(), "the file could not be read back");

    QStringList texts;
    for (const QJsonValue &value : found[QStringLiteral("texts")].toArray())
        texts << value.toString();
    for (const QString &expected : Texts)
        QVERIFY2(texts.contains(expected),
                 qPrintable(expected + " missing in: " + texts.join('|')));
    // Numbers are numbers, not texts with a comma; "1E-7"-like texts would stay text.
    const QSet<double> numbers = numberSet(found[QStringLiteral("numbers")].toArray());
    for (double expected : Numbers)
        QVERIFY2(numbers.contains(expected), qPrintable(QString::number(expected)));
    // A number written as text would show up among the texts too, so none of the comma forms may
    // be there.
    for (const QString &number : NumberTexts)
        QVERIFY(!texts.contains(number));

    const QJsonObject info = found[QStringLiteral("info")].toObject();
    // XLSX has one sheet and at least one merged range. ODS has its mimetype entry stored first
    // and one table. The XML spreadsheet carries the author string and one sheet.
    if (reader == QLatin1String("xlsx")) {
        QCOMPARE(info[QStringLiteral("sheets")].toArray().size(), 1);
        QVERIFY(info[QStringLiteral("merges")].toInt() > 0);
    } else if (reader == QLatin1String("ods")) {
        QCOMPARE(info[QStringLiteral("mimetype")].toString(),
                 QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"));
        QVERIFY(info[QStringLiteral("firstStored")].toBool());
        QCOMPARE(info[QStringLiteral("tables")].toInt(), 1);
    } else {
        QCOMPARE(info[QStringLiteral("author")].toString(), QStringLiteral("PelorinWin"));
        QCOMPARE(info[QStringLiteral("sheets")].toInt(), 1);
    }
}

// Formats outside the map (BMP, JPEG, GIF and TIFF) get "same": their file in the Russian locale
// must match, byte for byte, the one written in the C locale.
void TestExports::numbersInARussianLocale_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("reader"); // readback.py's kind, "pdf", or "same" as in C
    const QMap<ExportFormat, QString> readers{
        {ExportFormat::Pdf, "pdf"},           {ExportFormat::Rtf, "rtf"},
        {ExportFormat::Html, "html"},         {ExportFormat::Odt, "odt"},
        {ExportFormat::Ods, "ods"},           {ExportFormat::Xlsx, "xlsx"},
        {ExportFormat::SpreadsheetXml, "xml"}};
    for (const ExportFilter &filter : ExportFormats::all())
        QTest::newRow(qPrintable(filter.suffixes.first()))
            << int(filter.format) << readers.value(filter.format, QStringLiteral("same"));
}

void TestExports::numbersInARussianLocale()
{
    QFETCH(int, format);
    QFETCH(QString, reader);
    const ExportFilter &filter = ExportFormats::filter(ExportFormat(format));
    QTemporaryDir dir;
    // The reference file is written before the locale switch, so it is made in the locale the test
    // run started with.
    const QString inC = dir.filePath(QStringLiteral("c.") + filter.suffixes.first());
    if (reader == QLatin1String("same"))
        QVERIFY(exportOver(m_catalogue, ExportFormat(format), inC));
    const QString path = dir.filePath(QStringLiteral("ru.") + filter.suffixes.first());
    {
        // Scoped, so the locale is restored before any read-back, and also when QSKIP returns from
        // inside the block.
        const RussianLocale russian;
        if (!russian.active())
            QSKIP("the ru_RU.UTF-8 locale is not generated here (tools/quickstart.sh makes it)");
        // Proves the C library really formats with a comma now, so the export runs where
        // printf-style formatting would write "12,5" in places a format needs "12.5".
        QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray(","));
        QVERIFY(exportOver(m_catalogue, ExportFormat(format), path));
    }

    if (reader == QLatin1String("same")) {
        // Pictures hold no number a locale could change: the file is the
        // one written in the C locale.
        QCOMPARE(readAll(path), readAll(inC));
        return;
    }
    if (reader == QLatin1String("pdf")) {
        const QString pdftotext = tool(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const Run result = run(pdftotext, {path, QStringLiteral("-")});
        QCOMPARE(result.exitCode, 0);
        for (const QString &expected : NumberTexts)
            QVERIFY2(QString::fromUtf8(result.out).contains(expected), qPrintable(expected));
        return;
    }
    if (reader == QLatin1String("rtf") && tool(QStringLiteral("unrtf")).isEmpty())
        QSKIP("unrtf is not installed");
    const QJsonObject found = readBack(reader, path);
    QVERIFY2(!found.isEmpty(), "the file could not be read back");
    QStringList texts;
    for (const QJsonValue &value : found[QStringLiteral("texts")].toArray())
        texts << value.toString();
    // In spreadsheets the stored values must still be numbers with a point, which the read-back
    // parses like any other reader.
    if (reader == QLatin1String("ods") || reader == QLatin1String("xlsx")
        || reader == QLatin1String("xml")) {
        // The stored values, read by a reader that knows only the point.
        const QSet<double> numbers = numberSet(found[QStringLiteral("numbers")].toArray());
        for (double expected : Numbers)
            QVERIFY2(numbers.contains(expected), qPrintable(QString::number(expected)));
        for (const QString &number : NumberTexts)
            QVERIFY(!texts.contains(number));
    } else {
        // A document shows the report's texts: the decimal comma.
        const QString text = texts.join(QLatin1Char('\n'));
        for (const QString &expected : NumberTexts)
            QVERIFY2(text.contains(expected), qPrintable(expected + " missing in: " + text));
    }
}

// Each format that embeds pictures; PDF is checked with pdfimages and not with the read-back
// script.
void TestExports::picturesOfTheResultReport_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("reader");
    QTest::newRow("rtf") << int(ExportFormat::Rtf) << "rtf";
    QTest::newRow("html") << int(ExportFormat::Html) << "html";
    QTest::newRow("odt") << int(ExportFormat::Odt) << "odt";
    QTest::newRow("ods") << int(ExportFormat::Ods) << "ods";
    QTest::newRow("xlsx") << int(ExportFormat::Xlsx) << "xlsx";
    QTest::newRow("pdf") << int(ExportFormat::Pdf) << "pdf";
}

void TestExports::picturesOfTheResultReport()
{
    QFETCH(int, format);
    QFETCH(QString, reader);
    const ExportFilter &filter = ExportFormats::filter(ExportFormat(format));
    const QString path = m_dir.filePath(QStringLiteral("результат.") + filter.suffixes.first());
    QVERIFY(exportOver(m_result, ExportFormat(format), path));
    if (reader == QLatin1String("pdf")) {
        const QString pdfimages = tool(QStringLiteral("pdfimages"));
        if (pdfimages.isEmpty())
            QSKIP("pdfimages (poppler-utils) is not installed");
        // pdfimages -list prints two heading lines and then one line per image. The third line
        // must show the 690 and 850 pixel size in its width and height columns.
        const Run result = run(pdfimages, {QStringLiteral("-list"), path});
        QCOMPARE(result.exitCode, 0);
        // Two heading lines, then a line per picture.
        const QStringList lines = QString::fromUtf8(result.out).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(std::size_t(lines.size() - 2), m_pictures.size());
        QVERIFY(lines.at(2).contains(QStringLiteral("690   850")));
        return;
    }
    if (reader == QLatin1String("rtf") && tool(QStringLiteral("unrtf")).isEmpty())
        QSKIP("unrtf is not installed");
    const QJsonObject found = readBack(reader, path);
    QVERIFY2(!found.isEmpty(), "the file could not be read back");
    const QJsonArray pictures = found[QStringLiteral("pictures")].toArray();
    // Each picture comes back at its pixel size, 690 x 850, so no format stored the graph scaled.
    QCOMPARE(std::size_t(pictures.size()), m_pictures.size());
    for (const QJsonValue &picture : pictures)
        QCOMPARE(picture.toArray(), (QJsonArray{PictureSize.width(), PictureSize.height()}));
    QStringList texts;
    for (const QJsonValue &value : found[QStringLiteral("texts")].toArray())
        texts << value.toString();
    QVERIFY(texts.join('\n').contains(QStringLiteral("ГОСТ Толуол")));
    if (reader == QLatin1String("odt") || reader == QLatin1String("ods")) {
        // A paragraph per line: a spreadsheet runs the lines of one paragraph
        // together, whatever breaks it holds.
        for (const QString &line : SampleLines)
            QVERIFY2(texts.contains(line), qPrintable(line + " missing in: " + texts.join('|')));
    }
    if (reader == QLatin1String("ods")) {
        // A picture floats over its cell: the graph's frame is the picture's own.
        QCOMPARE(
            std::size_t(
                found[QStringLiteral("info")].toObject()[QStringLiteral("framedPictures")].toInt()),
            m_pictures.size());
    }
    if (reader == QLatin1String("odt")) {
        // Every page's table, and on the last page the paragraph that ends
        // the text, fits its page: nothing runs over onto a blank page.
        const QJsonArray overflow =
            found[QStringLiteral("info")].toObject()[QStringLiteral("overflow")].toArray();
        // One value per page. A positive value is the amount by which that page's content runs
        // over and fails the check.
        QCOMPARE(overflow.size(), m_result.pageCount());
        for (const QJsonValue &points : overflow)
            QVERIFY2(points.toDouble() <= 0, qPrintable(QString::number(points.toDouble())));
    }
}

// Only BMP is lossless: its pages must equal the rendered page pixel for pixel. JPEG and GIF are
// compared by their dark pixels.
void TestExports::onePicturePerPage_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("lossless");
    QTest::newRow("bmp") << int(ExportFormat::Bmp) << true;
    QTest::newRow("jpeg") << int(ExportFormat::Jpeg) << false;
    QTest::newRow("gif") << int(ExportFormat::Gif) << false;
}

void TestExports::onePicturePerPage()
{
    QFETCH(int, format);
    QFETCH(bool, lossless);
    const ExportFilter &filter = ExportFormats::filter(ExportFormat(format));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("страница.") + filter.suffixes.first());
    // A longer earlier run left two pages more: they would pass for pages of
    // this report and go. A page after a gap, and a name that only looks
    // like a page's, are no pages of that run: they stay.
    const int pages = m_result.pageCount();
    // Pages n+1 and n+2 follow straight on from this run's last page, so they count as its
    // leftovers and must be removed.
    const QStringList stale{ExportFormats::pageFileName(path, pages + 1),
                            ExportFormats::pageFileName(path, pages + 2)};
    // With page n+3 missing, n+4 is cut off from the run and must stay.
    const QString afterGap = ExportFormats::pageFileName(path, pages + 4);
    // With two pages, for example, _3 and _4 go while _6 and "страница_03" stay: pageFileName
    // never writes a zero before the number.
    const QString lookalike =
        dir.filePath(QStringLiteral("страница_0%1.").arg(pages + 1) + filter.suffixes.first());
    for (const QString &other : stale + QStringList{afterGap, lookalike})
        writeFile(other, "a page of an earlier, longer run");
    QVERIFY(exportOver(m_result, ExportFormat(format), path));

    QStringList expected;
    for (int page = 1; page <= pages; ++page)
        expected << QFileInfo(ExportFormats::pageFileName(path, page)).fileName();
    expected << QFileInfo(afterGap).fileName() << QFileInfo(lookalike).fileName();
    expected.sort();
    // The folder must hold exactly pages 1 to n plus the two files that stay: no staging file and
    // no stale page.
    QCOMPARE(folderEntries(dir.path()), expected);
    QCOMPARE(readAll(afterGap), QByteArray("a page of an earlier, longer run"));
    QCOMPARE(readAll(lookalike), QByteArray("a page of an earlier, longer run"));
    for (int page = 1; page <= m_result.pageCount(); ++page) {
        QImageReader reader(ExportFormats::pageFileName(path, page));
        // QImageReader names JPEG files "jpeg" whatever their suffix. For BMP and GIF the first
        // suffix is the reader's name.
        QCOMPARE(reader.format(), filter.format == ExportFormat::Jpeg
                                      ? QByteArray("jpeg")
                                      : filter.suffixes.first().toLatin1());
        const QImage image = reader.read().convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), PageSize);
        for (const auto &[onPage, rect] : m_pictures)
            if (onPage == page - 1)
                QVERIFY(isRed(image.pixel(rect.center().toPoint())));
        // The top-left corner is page background and must be near white (grey above 240).
        QCOMPARE(qGray(image.pixel(3, 3)) > 240, true);
        // The page drawn in memory is what each exported picture is measured against.
        const QImage drawn = PagePictures::render(m_result.pages[std::size_t(page - 1)]);
        if (lossless) {
            QCOMPARE(image, drawn);
            continue;
        }
        // The page as drawn, give or take what the format loses: text is there.
        qint64 dark = 0;
        qint64 darkDrawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                dark += qGray(image.pixel(x, y)) < 100;
                darkDrawn += qGray(drawn.pixel(x, y)) < 100;
            }
        QVERIFY2(qAbs(dark - darkDrawn) < darkDrawn / 10,
                 qPrintable(QStringLiteral("%1 dark pixels, %2 drawn").arg(dark).arg(darkDrawn)));
    }
}

// All pages go into one TIFF, so no second page file may appear. tiffinfo must show one directory
// per page, each 794 x 1123 and PackBits-compressed, and a page number field running "0-n".
void TestExports::multiPageTiff()
{
    const QString tiffinfo = tool(QStringLiteral("tiffinfo"));
    if (tiffinfo.isEmpty())
        QSKIP("tiffinfo (libtiff-tools) is not installed");
    const QString path = m_dir.filePath(QStringLiteral("отчет.tiff"));
    QVERIFY(exportOver(m_result, ExportFormat::Tiff, path));
    QVERIFY(!QFile::exists(ExportFormats::pageFileName(path, 2)));
    const Run result = run(tiffinfo, {path});
    QCOMPARE(result.exitCode, 0);
    const QString info = QString::fromUtf8(result.out);
    QCOMPARE(info.count(QStringLiteral("TIFF Directory at offset")), m_result.pageCount());
    QCOMPARE(info.count(QStringLiteral("Image Width: 794 Image Length: 1123")),
             m_result.pageCount());
    QCOMPARE(info.count(QStringLiteral("Compression Scheme: PackBits")), m_result.pageCount());
    QVERIFY(info.contains(QStringLiteral("Page Number: 0-%1").arg(m_result.pageCount())));
    // tiffinfo writes nothing to stderr, so it warned about none of the file's tags.
    QVERIFY(result.err.isEmpty());
}

// The XML spreadsheet keeps every page's texts in one sheet: it has no empty rows, no page breaks
// and no footer text, and the two component names appear twice in all between them.
void TestExports::spreadsheetXmlLeavesOutFootersEmptyRowsAndPictures()
{
    const QString path = m_dir.filePath(QStringLiteral("результат.xml"));
    QVERIFY(exportOver(m_result, ExportFormat::SpreadsheetXml, path));
    const QJsonObject found = readBack(QStringLiteral("xml"), path);
    QVERIFY2(!found.isEmpty(), "the file could not be read back");
    const QJsonObject info = found[QStringLiteral("info")].toObject();
    QCOMPARE(info[QStringLiteral("emptyRows")].toInt(), 0);
    QVERIFY(info[QStringLiteral("rows")].toInt() > 0);
    QVERIFY(readAll(path).contains("PelorinWin"));
    QVERIFY(!readAll(path).contains("PageBreak"));
    QStringList texts;
    for (const QJsonValue &value : found[QStringLiteral("texts")].toArray())
        texts << value.toString();
    // The page footer ends in "page/pages"; every page's texts are there.
    const QString pages = QStringLiteral("/%1").arg(m_result.pageCount());
    for (const QString &text : texts)
        QVERIFY2(!text.endsWith(pages), qPrintable(text));
    QCOMPARE(
        texts.count(QStringLiteral("ГОСТ Толуол")) + texts.count(QStringLiteral("ГОСТ Бензол")), 2);
}

// One row per format in the list, page-picture formats included.
void TestExports::failedWriteKeepsEarlierFiles_data()
{
    QTest::addColumn<int>("format");
    for (const ExportFilter &filter : ExportFormats::all())
        QTest::newRow(qPrintable(filter.suffixes.first())) << int(filter.format);
}

void TestExports::failedWriteKeepsEarlierFiles()
{
    QFETCH(int, format);
    const ExportFilter &filter = ExportFormats::filter(ExportFormat(format));
    // As root the folder is a small file system that the earlier files and a
    // filler fill up; otherwise every file may hold 4 KB at most.
    FullFileSystem full(::geteuid() == 0 ? 64 * 1024 : 4096);
    // Without a small file system or a size limit the case cannot run, so it is skipped.
    if (!full.usable())
        QSKIP("no way to make a full disk here");
    const QString path =
        QDir(full.folder()).filePath(QStringLiteral("отчет.") + filter.suffixes.first());
    QStringList earlier{path};
    if (filter.pagePictures)
        earlier << ExportFormats::pageFileName(path, 2);
    for (const QString &file : earlier)
        writeFile(file, "earlier " + file.toUtf8());
    // On tmpfs the room left after the earlier files is filled by unbuffered 512-byte writes until
    // one comes up short. The loop body is empty because the write in the condition does the work.
    if (full.how() == QLatin1String("tmpfs")) {
        QFile filler(QDir(full.folder()).filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
    // Taken after the filler is written, so the filler is part of what must still be there
    // afterwards.
    const QStringList before = folderEntries(full.folder());

    // Pictures that do not pack: every format's file is bigger than the room.
    QImage noise(850, 690, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xff000000u);
    // A freshly printed report, so m_result keeps its red pictures for the other tests.
    PreparedReport report = f->printing->PrintResultReport();
    const auto picture = std::make_shared<ImagePicture>(noise);
    for (PreparedPage &page : report.pages)
        for (PreparedItem &item : page.items)
            if (item.kind == PreparedItem::Kind::Picture)
                item.picture = picture;

    // Engaged only now, after every write the set-up needed.
    full.engage();
    QString message;
    // Only these two error types are caught. The message must name the folder in native separators
    // and must not name a staging file.
    try {
        m_exports.Export(report, ExportFormat(format), path);
    } catch (const FileWriteError &e) {
        message = e.fullText();
    } catch (const ReportError &e) {
        message = e.fullText();
    }
    QVERIFY2(!message.isEmpty(), "the write did not fail");
    QVERIFY2(message.contains(QDir::toNativeSeparators(full.folder())), qPrintable(message));
    // The system's reason, not the name of a temporary file.
    QVERIFY2(!message.contains(QStringLiteral(".velmar-export")), qPrintable(message));
    // The earlier files keep their contents, and the listing, filler included, is unchanged.
    for (const QString &file : earlier)
        QCOMPARE(readAll(file), "earlier " + file.toUtf8());
    QCOMPARE(folderEntries(full.folder()), before);
}

void TestExports::pageNameTakenByAFolderPutsNoPageInPlace()
{
    // Page 2's name is a folder with a file in it: page 2 cannot be put in
    // place, and page 1, already moved, goes back to the earlier file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("отчет.gif"));
    writeFile(path, "earlier page 1");
    const QString folder = ExportFormats::pageFileName(path, 2);
    // A folder holding a file cannot be replaced by a page file, so the export fails at page 2
    // after page 1 was written.
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/keep"), "kept");
    const QStringList before = folderEntries(dir.path());
    try {
        m_exports.Export(m_result, ExportFormat::Gif, path);
        // Reached only when Export did not throw.
        QFAIL("the export did not fail");
    } catch (const FileWriteError &e) {
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(folder)), qPrintable(e.message()));
    }
    // Page 1 is back to its earlier contents, and the folder with its file is untouched.
    QCOMPARE(readAll(path), QByteArray("earlier page 1"));
    QCOMPARE(readAll(folder + QStringLiteral("/keep")), QByteArray("kept"));
    QCOMPARE(folderEntries(dir.path()), before);
}

void TestExports::readOnlyFileIsRefused_data()
{
    QTest::addColumn<int>("format");
    for (const ExportFilter &filter : ExportFormats::all())
        QTest::newRow(qPrintable(filter.suffixes.first())) << int(filter.format);
}

void TestExports::readOnlyFileIsRefused()
{
    // Root can write read-only files, so under root the case is skipped.
    if (::geteuid() == 0)
        QSKIP("permissions do not stop root: the unprivileged run of this test does this case");
    QFETCH(int, format);
    const ExportFilter &filter = ExportFormats::filter(ExportFormat(format));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("отчет.") + filter.suffixes.first());
    // Page 1 read-only; for page pictures a writable page 2 beside it, which
    // must not be replaced either: the pages appear all or none.
    QStringList earlier{path};
    if (filter.pagePictures)
        earlier << ExportFormats::pageFileName(path, 2);
    for (const QString &file : earlier)
        writeFile(file, "earlier " + file.toUtf8());
    // Only page 1 is read-only; page 2, when there is one, stays writable.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QStringList before = folderEntries(dir.path());

    QString message;
    try {
        m_exports.Export(m_result, ExportFormat(format), path);
    } catch (const VelmarError &e) {
        message = e.message();
    }
    QVERIFY2(!message.isEmpty(), "a read-only file was replaced");
    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    // In Russian only: no word of another language beside the file's name.
    QString words = message;
    // The path is removed first because its folder names may hold Latin letters. What is left must
    // hold none at all.
    words.remove(QDir::toNativeSeparators(path));
    QVERIFY2(!words.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(message));
    for (const QString &file : earlier)
        QCOMPARE(readAll(file), "earlier " + file.toUtf8());
    // The refused export leaves the folder exactly as it was.
    QCOMPARE(folderEntries(dir.path()), before);
}

void TestExports::privateFileStaysPrivate_data()
{
    // The same row per format as readOnlyFileIsRefused.
    readOnlyFileIsRefused_data();
}

// Files of mode 0600, and under root owned by uid and gid 65534, must be replaced by the export
// and still have mode 0600 and, under root, the same owner.
void TestExports::privateFileStaysPrivate()
{
    QFETCH(int, format);
    const ExportFilter &filter = ExportFormats::filter(ExportFormat(format));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("отчет.") + filter.suffixes.first());
    QStringList earlier{path};
    if (filter.pagePictures)
        earlier << ExportFormats::pageFileName(path, 2);
    // Root replaces a file of another user's: the file stays that user's.
    const bool root = ::geteuid() == 0;
    constexpr uid_t Other = 65534;
    for (const QString &file : earlier) {
        writeFile(file, "earlier");
        const QByteArray name = QFile::encodeName(file);
        QCOMPARE(::chmod(name.constData(), 0600), 0);
        if (root)
            QCOMPARE(::chown(name.constData(), Other, Other), 0);
    }
    try {
        m_exports.Export(m_result, ExportFormat(format), path);
    } catch (const VelmarError &e) {
        QFAIL(qPrintable(e.fullText()));
    }
    for (const QString &file : earlier) {
        QVERIFY2(readAll(file) != "earlier", qPrintable(file + " was not replaced"));
        struct stat info {
        };
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
        // Masked with 07777, so the setuid, setgid and sticky bits must also be unchanged, not
        // just the read and write bits.
        QCOMPARE(int(info.st_mode & 07777), 0600);
        if (root) {
            QCOMPARE(info.st_uid, Other);
            QCOMPARE(info.st_gid, gid_t(Other));
        }
    }
}

void TestExports::everyTextFitsItsCell_data()
{
    QTest::addColumn<bool>("result"); // the result report, else the catalogue report
    QTest::newRow("catalogue report") << false;
    QTest::newRow("result report") << true;
}

void TestExports::everyTextFitsItsCell()
{
    // The table-shaped formats (RTF, ODT, ODS, XLSX) give each grid cell
    // the height of its rows: a cell holding more lines than its rows have
    // room for shows only the first ones. The result report's footer carries
    // the catalogue's line beside the page numbers.
    QFETCH(bool, result);
    // The same grid checks run on both reports; the result report is the one whose footer holds
    // the catalogue line.
    const PreparedReport &report = result ? m_result : m_catalogue;
    const ExportGrid grid(report);
    bool catalogueLine = false;
    for (int index = 0; index < report.pageCount(); ++index) {
        const GridPage page = grid.page(index);
        for (const GridCell &cell : page.cells) {
            if (cell.text.isEmpty())
                continue;
            // Set once any cell starts with "Каталог: "; checked after the loop.
            catalogueLine = catalogueLine || cell.text.startsWith(QStringLiteral("Каталог: "));
            // rows holds row edges, so a cell's height runs from its first edge to the edge after
            // its last row. With edges {0, 16, 32, 48, 64}, a cell at row 2 spanning 2 rows gets
            // 64 - 32 = 32.
            const double height =
                page.rows[std::size_t(cell.row + cell.rowSpan)] - page.rows[std::size_t(cell.row)];
            // Lines are counted by newlines: two lines in a size-7 font need 2 * 7 * 1.1 = 15.4,
            // which fits in 32.
            const auto lines = cell.text.count(QLatin1Char('\n')) + 1;
            // A line takes its character height and a little more.
            QVERIFY2(double(lines) * cell.font.size * 1.1 <= height,
                     qPrintable(QStringLiteral("%1 lines of %2 in %3: %4")
                                    .arg(lines)
                                    .arg(cell.font.size)
                                    .arg(height)
                                    .arg(cell.text)));
        }
    }
    // Both name the catalogue they were printed from.
    QVERIFY(catalogueLine);
}

// A report with no pages must throw ReportError and leave no file behind.
void TestExports::reportWithoutPagesIsRefused()
{
    const QString path = m_dir.filePath(QStringLiteral("пусто.pdf"));
    QVERIFY_THROWS_EXCEPTION(ReportError,
                             m_exports.Export(PreparedReport(), ExportFormat::Pdf, path));
    QVERIFY(!QFile::exists(path));
}

void TestExports::tallCellsKeepTheCellsBesideThem_data()
{
    // The same three spreadsheet formats and readers.
    spreadsheetsKeepNumbers_data();
}

// Cells merged over several rows beside cells of those rows, and a
// spreadsheet written row by row (XLSX keeps only the row being written):
// every cell of every row is there, and each tall cell is one merged range.
void TestExports::tallCellsKeepTheCellsBesideThem()
{
    QFETCH(int, format);
    QFETCH(QString, reader);
    // Sets the text and also one line at (left+2, top+12); the number checks and the grid use
    // text.
    auto item = [](double left, double top, double width, double height, const QString &text) {
        PreparedItem result;
        result.rect = QRectF(left, top, width, height);
        result.text = text;
        result.lines.push_back({text, QPointF(left + 2, top + 12)});
        return result;
    };
    PreparedReport report;
    for (int index = 0; index < 2; ++index) {
        PreparedPage page;
        page.size = QSizeF(PageSize);
        // Columns fall at 40, 140, 240, 340 and 440. "Высокая" covers the three 16-unit rows from
        // 56 to 104 that "Верх", the "Середина" pair and "Низ" split. "Ниже" covers two rows
        // beside the one-row "Справа".
        page.items = {item(40, 40, 400, 16, QStringLiteral("Сорт %1").arg(index + 1)),
                      // Three rows high and two columns wide, then one row high.
                      item(40, 56, 200, 48, QStringLiteral("Высокая %1").arg(index + 1)),
                      item(240, 56, 200, 16, QStringLiteral("Верх %1").arg(index + 1)),
                      item(240, 72, 100, 16, QStringLiteral("Середина %1").arg(index + 1)),
                      item(340, 72, 100, 16, QStringLiteral("%1,5").arg(index + 7)),
                      item(240, 88, 200, 16, QStringLiteral("Низ %1").arg(index + 1)),
                      item(40, 104, 100, 32, QStringLiteral("Ниже %1").arg(index + 1)),
                      item(140, 104, 300, 16, QStringLiteral("Справа %1").arg(index + 1))};
        report.pages.push_back(page);
    }
    const ExportFilter &filter = ExportFormats::filter(ExportFormat(format));
    const QString path = m_dir.filePath(QStringLiteral("высокие.") + filter.suffixes.first());
    QVERIFY(exportOver(report, ExportFormat(format), path));
    const QJsonObject found = readBack(reader, path);
    QVERIFY2(!found.isEmpty(), "the file could not be read back");

    QStringList texts;
    for (const QJsonValue &value : found[QStringLiteral("texts")].toArray())
        texts << value.toString();
    // Texts that parse as numbers are skipped here, since they come back as numbers and not as
    // texts.
    for (const PreparedPage &page : report.pages)
        for (const PreparedItem &printed : page.items)
            if (!NumberText::parse(printed.text))
                QVERIFY2(texts.contains(printed.text),
                         qPrintable(printed.text + " missing in: " + texts.join('|')));
    const QSet<double> numbers = numberSet(found[QStringLiteral("numbers")].toArray());
    QVERIFY2(numbers.contains(7.5) && numbers.contains(8.5),
             qPrintable(QStringLiteral("numbers: %1").arg(numbers.size())));
    if (reader == QLatin1String("xlsx")) {
        // Per page: the title and the lowest row's right cell span columns;
        // "Высокая" and "Ниже" span rows.
        int merged = 0;
        // The expected merge count comes from the grid itself. Each page has six spanning cells
        // (title, Высокая, Верх, Низ, Ниже, Справа), and the file must hold exactly as many merges
        // as the grid has.
        const ExportGrid grid(report);
        for (int index = 0; index < report.pageCount(); ++index)
            for (const GridCell &cell : grid.page(index).cells)
                merged += cell.rowSpan > 1 || cell.columnSpan > 1;
        QVERIFY(merged >= 6);
        QCOMPARE(found[QStringLiteral("info")].toObject()[QStringLiteral("merges")].toInt(),
                 merged);
    }
}

QTEST_MAIN(TestExports)
#include "test_exports.moc"
