// What a printed or exported report names besides its rows: the type, the
// concentration source, the analysis time, the catalogue with its revision and
// the first 12 digits of its content fingerprint,
// the program version and the chromatogram's file and digest, read back from
// the written files by readers that share no code with the program. And a
// result in which no grade fits is printed as such.
#include "chromwriter.h"
#include "displaysuspension.h"
#include "exportformats.h"
#include "identificationsession.h"
#include "moduletables.h"
#include "printcontroller.h"
#include "recordfields.h"
#include "scripteddialogs.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"
#include "version.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ChromWriter;

namespace {

struct NoGrids final : DisplayControls {
    void disableControls() override {}
    void enableControls() override {}
};

// "A" at 8 in source 1 and 80 in source 2, analysed 14.03.2024 09:30:15.
QByteArray sampleChrom()
{
    MethodImage method;
    method.addComp(QStringLiteral("A"));
    ChromImage image;
    image.setMethod(method);
    image.addIdent(0, 8, 80, 8, 8);
    image.header.dtDateTime = ToRecordDateTime(QDateTime(QDate(2024, 3, 14), QTime(9, 30, 15)));
    image.syncCounts();
    return image.write();
}

// The text a reader finds in the file: pdftotext for PDF, readback.py else.
QString readBack(const QString &reader, const QString &path, QString *problem)
{
    QProcess process;
    if (reader == QLatin1String("pdf")) {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty()) {
            *problem = QStringLiteral("pdftotext (poppler-utils) is not installed");
            return {};
        }
        process.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
        process.waitForFinished(60000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        *problem = QStringLiteral("python3 is not installed");
        return {};
    }
    process.start(python, {QStringLiteral(READBACK_PY), reader, path});
    process.waitForFinished(60000);
    const QJsonObject found = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    QStringList texts;
    for (const QJsonValue &value : found[QStringLiteral("texts")].toArray())
        texts << value.toString();
    return texts.join(QLatin1Char('\n'));
}

} // namespace

class TestResultFacts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void footerFacts_data();
    void footerFacts();
    void negativeResultIsPrinted();

private:
    QTemporaryDir m_dir;
    QString m_chromPath;
    ScriptedDialogs m_dialogs;
    NoGrids m_grids;
    std::unique_ptr<TempCatalogue> m_catalogue;
    std::unique_ptr<TDBModule> m_module;
    std::unique_ptr<TChromModule> m_chrom;
    std::unique_ptr<IdentificationSession> m_session;
    std::unique_ptr<PrintController> m_print;
    int m_type = 0;
    int m_fitting = 0;
};

void TestResultFacts::init()
{
    m_catalogue = std::make_unique<TempCatalogue>();
    m_module = std::make_unique<TDBModule>(m_catalogue->path());
    m_chrom = std::make_unique<TChromModule>();
    m_type = m_module->InsertTheme(QStringLiteral("Бензины"), {});
    m_fitting = m_module->InsertMix(QStringLiteral("Подходящий"), {}, m_type);
    m_module->InsertComponent(m_fitting, 50, 100, QStringLiteral("A"), QStringLiteral("A"), false,
                              false);
    ThemeTable(*m_module).requery();
    QVERIFY(ThemeTable(*m_module).locate(QStringLiteral("Theme"), m_type));
    m_session = std::make_unique<IdentificationSession>(*m_module, *m_chrom);
    m_print = std::make_unique<PrintController>(*m_session, m_dialogs, m_grids);
    m_chromPath = m_dir.filePath(QStringLiteral("проба-17.chr"));
    QVERIFY(writeFile(m_chromPath, sampleChrom()));
    // Source 2: A at 80, which the grade's 50-100 takes.
    QVERIFY(m_session->load(m_chromPath, 2, false).usable());
}

void TestResultFacts::cleanup()
{
    QCOMPARE(m_dialogs.unexpected.size(), 0);
    m_print.reset();
    m_session.reset();
    m_chrom.reset();
    m_module.reset();
    m_catalogue.reset();
    m_dialogs.clear();
}

void TestResultFacts::footerFacts_data()
{
    QTest::addColumn<int>("report");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("reader");
    const struct {
        const char *name;
        PrintController::Report report;
    } reports[] = {{"result", PrintController::ResultReport},
                   {"comparison", PrintController::CompareReport},
                   {"catalogue", PrintController::MixReport}};
    const struct {
        const char *name;
        ExportFormat format;
    } formats[] = {{"pdf", ExportFormat::Pdf},   {"html", ExportFormat::Html},
                   {"odt", ExportFormat::Odt},   {"ods", ExportFormat::Ods},
                   {"xlsx", ExportFormat::Xlsx}, {"xml", ExportFormat::SpreadsheetXml}};
    for (const auto &report : reports)
        for (const auto &format : formats)
            QTest::addRow("%s %s", report.name, format.name)
                << int(report.report) << int(format.format) << QString::fromLatin1(format.name);
}

void TestResultFacts::footerFacts()
{
    QFETCH(int, report);
    QFETCH(int, format);
    QFETCH(QString, reader);
    m_session->identify();
    m_session->followCurrentGrade();
    m_print->prepareReports({});

    PreparedReport prepared;
    QVERIFY(m_print->print(PrintController::Report(report), PrintSettings(),
                           [&](const PreparedReport &r, bool) { prepared = r; }));
    const QString path = m_dir.filePath(
        QStringLiteral("отчёт.") + ExportFormats::filter(ExportFormat(format)).suffixes.first());
    m_print->exports().Export(prepared, ExportFormat(format), path);
    QString problem;
    const QString text = readBack(reader, path, &problem);
    if (!problem.isEmpty())
        QSKIP(qPrintable(problem));

    QFile chrom(m_chromPath);
    QVERIFY(chrom.open(QIODevice::ReadOnly));
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(chrom.readAll(), QCryptographicHash::Sha256).toHex().left(12));
    const std::optional<qint64> revision = m_session->result().revision;
    QVERIFY(revision);
    const QString fingerprint = m_module->Identity().fingerprint;
    QCOMPARE(fingerprint.size(), 64);
    QStringList expected = {QStringLiteral("velmarbase2.db, ревизия %1, отпечаток %2")
                                .arg(*revision)
                                .arg(fingerprint.left(12))};
    if (report != PrintController::MixReport)
        expected << QStringLiteral("Бензины") << QStringLiteral("Концентрация 2")
                 << QStringLiteral("14.03.2024 09:30:15") << GetExeVersion()
                 << QStringLiteral("проба-17.chr") << digest;
    // pdftotext may break a footer line where the page is narrow: compare
    // without line breaks and runs of blanks.
    const QString flat = text.simplified();
    for (const QString &fact : expected)
        QVERIFY2(flat.contains(fact), qPrintable(fact + QStringLiteral(" missing in:\n") + text));
}

void TestResultFacts::negativeResultIsPrinted()
{
    // Source 1: A at 8, below the only grade's 50.
    QVERIFY(m_session->load(m_chromPath, 1, false).usable());
    m_session->identify();
    QVERIFY(m_session->result().isNegative());
    QVERIFY(m_print->hasResults());
    m_print->prepareReports({});
    PreparedReport prepared;
    QVERIFY(m_print->print(PrintController::ResultReport, PrintSettings(),
                           [&](const PreparedReport &r, bool) { prepared = r; }));
    const QString path = m_dir.filePath(QStringLiteral("нет.pdf"));
    m_print->exports().Export(prepared, ExportFormat::Pdf, path);
    QString problem;
    const QString text = readBack(QStringLiteral("pdf"), path, &problem);
    if (!problem.isEmpty())
        QSKIP(qPrintable(problem));
    const QString flat = text.simplified();
    for (const QString &expected :
         {QStringLiteral("Подходящих сортов нет"), QStringLiteral("Тип смеси Бензины"),
          QStringLiteral("Концентрация 1"), QStringLiteral("проба-17.chr")})
        QVERIFY2(flat.contains(expected),
                 qPrintable(expected + QStringLiteral(" missing in:\n") + text));
    // The grade is named only as the nearest, with what it fails.
    QVERIFY2(flat.contains(
                 QStringLiteral("Ближайшие сорта Подходящий: A 8 % при норме 50–100 (ниже на 42)")),
             qPrintable(text));
    QCOMPARE(flat.count(QStringLiteral("Подходящий")), 1);

    // A result with a grade prints no such line.
    QVERIFY(m_session->load(m_chromPath, 2, false).usable());
    m_session->identify();
    m_print->prepareReports({});
    QVERIFY(m_print->print(PrintController::ResultReport, PrintSettings(),
                           [&](const PreparedReport &r, bool) { prepared = r; }));
    m_print->exports().Export(prepared, ExportFormat::Pdf, path);
    const QString positive = readBack(QStringLiteral("pdf"), path, &problem).simplified();
    QVERIFY(positive.contains(QStringLiteral("Подходящий")));
    QVERIFY(!positive.contains(QStringLiteral("Подходящих сортов нет")));
}

QTEST_MAIN(TestResultFacts)
#include "test_resultfacts.moc"
