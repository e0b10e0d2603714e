// The window's report commands without a window: the print controller on a
// real catalogue and a real chromatogram file, the views it holds still
// counted, every box through ScriptedDialogs.
#include "chromwriter.h"
#include "displaysuspension.h"
#include "identificationsession.h"
#include "moduletables.h"
#include "printcontroller.h"
#include "rawconnection.h"
#include "recordfields.h"
#include "scripteddialogs.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ChromWriter;
using Kind = ScriptedDialogs::Kind;

namespace {

// The window's identification grids as the controller sees them: how deep
// they are suspended, and whether a resumption ever came unpaired.
struct CountedGrids final : DisplayControls {
    // Suspensions in force now; cleanup() needs it back at 0 after each case.
    int depth = 0;
    // All suspensions made in the case, so a test can see that one print suspends the grids once.
    int suspensions = 0;
    bool unpaired = false;
    void disableControls() override
    {
        ++depth;
        ++suspensions;
    }
    void enableControls() override
    {
        // A resumption with nothing to pair sets unpaired, which stays set even if depth later
        // comes back to 0.
        if (--depth < 0)
            unpaired = true;
    }
};

// "A" at 8 and "B" at 2 in source 1; operator "Петрова".
QByteArray sampleChrom()
{
    MethodImage method;
    method.addComp(QStringLiteral("A"));
    method.addComp(QStringLiteral("B"));
    ChromImage image;
    image.setMethod(method);
    image.addIdent(0, 8, 8, 8, 8);
    image.addIdent(1, 2, 2, 2, 2);
    SetRecordText(image.header.szNameMan, QStringLiteral("Петрова"));
    image.syncCounts();
    return image.write();
}

// Checks only the first five bytes, the PDF header.
bool isPdf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-";
}

} // namespace

// Runs on a temporary catalogue file only, not on the two locations of the other controller tests.
class TestPrintController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reportsGetTheTypedTexts();
    void reportHeldStillWhileShown_data();
    void reportHeldStillWhileShown();
    void failedReportIsShownAndViewsComeBack();
    void closestGradeWhateverRowIsSelected();
    void resultReportKeepsTheCurrentGrade_data();
    void resultReportKeepsTheCurrentGrade();
    void whatThereIsToPrint();
    void exportReport_data();
    void exportReport();
    void exportDialogOpensInTheLastFolder();
    void preparingTellsPagesAndStops();

private:
    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;
    CountedGrids m_grids;
    std::unique_ptr<TempCatalogue> m_catalogue;
    std::unique_ptr<TDBModule> m_module;
    std::unique_ptr<TChromModule> m_chrom;
    std::unique_ptr<IdentificationSession> m_session;
    std::unique_ptr<PrintController> m_print;
};

void TestPrintController::initTestCase()
{
    // The settings the export dialogs keep go to a folder of the test's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       m_dir.filePath(QStringLiteral("settings")));
}

void TestPrintController::init()
{
    // m_grids is a member, so its counters are set back for each case.
    m_grids = {};
    m_catalogue = std::make_unique<TempCatalogue>();
    m_module = std::make_unique<TDBModule>(m_catalogue->path());
    m_chrom = std::make_unique<TChromModule>();
    const int type = m_module->InsertTheme(QStringLiteral("Бензины"), {});
    // Both grades match the chromatogram; the second is the closer.
    const int far = m_module->InsertMix(QStringLiteral("Далёкий"), {}, type);
    m_module->InsertComponent(far, 0, 10, QStringLiteral("A"), QStringLiteral("A"), false, false);
    m_module->InsertComponent(far, 0, 8, QStringLiteral("B"), QStringLiteral("B"), false, false);
    const int near = m_module->InsertMix(QStringLiteral("Близкий"), {}, type);
    m_module->InsertComponent(near, 6, 10, QStringLiteral("A"), QStringLiteral("A"), false, false);
    m_module->InsertComponent(near, 1, 3, QStringLiteral("B"), QStringLiteral("B"), false, false);
    ThemeTable(*m_module).requery();
    QVERIFY(ThemeTable(*m_module).locate(QStringLiteral("Theme"), type));
    m_session = std::make_unique<IdentificationSession>(*m_module, *m_chrom);
    m_print = std::make_unique<PrintController>(*m_session, m_dialogs, m_grids);

    const QString file = m_dir.filePath(QStringLiteral("probe.chr"));
    QVERIFY(writeFile(file, sampleChrom()));
    // Each case starts with the sample loaded and not yet identified; whatThereIsToPrint relies on
    // that.
    QVERIFY(m_session->load(file, 1, false).usable());
}

void TestPrintController::cleanup()
{
    QCOMPARE(m_dialogs.unexpected.size(), 0);
    // Checked after every case, failed prints included: each suspension was paired and none came
    // unpaired.
    QCOMPARE(m_grids.depth, 0);
    QVERIFY(!m_grids.unpaired);
    QVERIFY(!m_module->ControlsDisabled());
    m_print.reset();
    m_session.reset();
    m_chrom.reset();
    m_module.reset();
    m_catalogue.reset();
    m_dialogs.clear();
}

void TestPrintController::reportsGetTheTypedTexts()
{
    QCOMPARE(m_session->reportTexts().operatorName, QStringLiteral("Петрова"));
    // Before any hand-over the printing grade is NoGrade, even with the sample loaded.
    QCOMPARE(m_print->printing().MinAssRecNo(), IdentificationSession::NoGrade);
    m_session->identify();

    const GraphRanges zoom{1, 2, 3, 4};
    m_print->prepareReports(
        {QStringLiteral("Проба"), QStringLiteral("Иванов"), QStringLiteral("Годен\nк применению")},
        zoom);
    // The probe and the ending get a trailing newline, the operator does not: «Проба» becomes
    // «Проба\n».
    QCOMPARE(m_module->PrintedProbe(), QStringLiteral("Проба\n"));
    QCOMPARE(m_module->PrintedOperator(), QStringLiteral("Иванов"));
    QCOMPARE(m_module->PrintedEnding(), QStringLiteral("Годен\nк применению\n"));
    // The hand-over copies the session's closest grade, 2 here, and the zoom given.
    QCOMPARE(m_print->printing().MinAssRecNo(), 2);
    QCOMPARE(m_print->printing().MinAssRecNo(), m_session->closestGrade());
    QCOMPARE(m_print->reports().GraphView, std::optional<GraphRanges>(zoom));

    // The next identification's closest grade reaches the reports at the
    // next hand-over, not before; no match hands over the one "none".
    ModuleTablesForTests::inMix(*m_module).assign({});
    m_session->identify();
    QCOMPARE(m_print->printing().MinAssRecNo(), 2);
    // Handed over without a zoom, the reports keep no graph view.
    m_print->prepareReports({});
    QCOMPARE(m_print->printing().MinAssRecNo(), IdentificationSession::NoGrade);
    QVERIFY(!m_print->reports().GraphView);
}

void TestPrintController::reportHeldStillWhileShown_data()
{
    QTest::addColumn<int>("report");
    QTest::addColumn<bool>("asks");
    QTest::newRow("catalogue") << int(PrintController::MixReport) << true;
    QTest::newRow("results") << int(PrintController::ResultReport) << true;
    // The comparison goes at once to the printer chosen before.
    QTest::newRow("comparison") << int(PrintController::CompareReport) << false;
}

void TestPrintController::reportHeldStillWhileShown()
{
    QFETCH(int, report);
    QFETCH(bool, asks);
    m_session->identify();
    m_print->prepareReports(m_session->reportTexts());
    int outputs = 0;
    // The output callback gets the prepared report and whether to ask for a printer; inside it,
    // the module's views and the grids must both be held.
    const bool printed = m_print->print(PrintController::Report(report), PrintSettings(),
                                        [&](const PreparedReport &prepared, bool askPrinter) {
                                            ++outputs;
                                            QVERIFY(prepared.pageCount() > 0);
                                            QCOMPARE(askPrinter, asks);
                                            // Shown with the module's views and the window's grids
                                            // held.
                                            QVERIFY(m_module->ControlsDisabled());
                                            QCOMPARE(m_grids.depth, 1);
                                        });
    QVERIFY(printed);
    QCOMPARE(outputs, 1);
    // One print suspends the grids once, not once per page or pass.
    QCOMPARE(m_grids.suspensions, 1);
}

void TestPrintController::failedReportIsShownAndViewsComeBack()
{
    m_session->identify();
    {
        RawConnection other(m_catalogue->path());
        // With the table renamed, preparing the results report fails.
        other.exec(QStringLiteral("ALTER TABLE Components RENAME TO Gone"));
    }
    m_dialogs.expect(Kind::Error);
    int outputs = 0;
    QVERIFY(!m_print->print(PrintController::ResultReport, PrintSettings(),
                            [&](const PreparedReport &, bool) { ++outputs; }));
    QCOMPARE(m_dialogs.pendingExpectations(), 0);
    QCOMPARE(outputs, 0);
    QCOMPARE(m_grids.suspensions, 1); // and resumed: see cleanup()
}

void TestPrintController::closestGradeWhateverRowIsSelected()
{
    m_session->identify();
    // Row 0, «Далёкий», is selected; the closest-grade report still prints «Близкий» alone and
    // afterwards puts the selection back.
    m_module->SetResultRow(0);
    m_print->prepareReports(m_session->reportTexts());
    // An empty output callback: the report is still prepared, and its comparisons are read back
    // from reports().
    QVERIFY(m_print->print(PrintController::ResultReport, PrintSettings(), {}));
    const std::vector<ReportedGrade> &grades = m_print->reports().Comparisons().grades;
    QCOMPARE(grades.size(), std::size_t(1));
    QCOMPARE(grades.front().result.MixName, QStringLiteral("Близкий"));
    // The selected row is back.
    QCOMPARE(m_module->ResultTable().currentIndex(), 0);
}

void TestPrintController::resultReportKeepsTheCurrentGrade_data()
{
    QTest::addColumn<int>("range");
    // The value given to ResultPrintTypeSelect: 0 the closest grade, 1 all matching grades, 2 the
    // selected one.
    QTest::newRow("closest") << 0;
    // Prints «Далёкий», then «Близкий»: the grade cursor passes over both.
    QTest::newRow("all matching") << 1;
    QTest::newRow("selected") << 2;
}

// The grade the operator chose and its comparison are the same after the
// report as before, whichever grades the report printed.
void TestPrintController::resultReportKeepsTheCurrentGrade()
{
    QFETCH(int, range);
    m_session->identify();
    // The farther grade is made current and followed, so the current grade differs from the
    // closest one the report prints.
    QVERIFY(MixTable(*m_module).locate(QStringLiteral("Name"), QStringLiteral("Далёкий")));
    m_session->followCurrentGrade();
    m_module->SetResultRow(0);
    const int grade = MixTable(*m_module).asInt(QStringLiteral("Mix"));
    // The comparison before printing, compared row by row afterwards.
    const std::vector<InDBRow> compared = m_module->InDB().rows();
    QVERIFY(!compared.empty());
    m_print->prepareReports(m_session->reportTexts());
    PrintSettings settings;
    settings.ResultPrintTypeSelect = range;
    QVERIFY(m_print->print(PrintController::ResultReport, settings, {}));

    QCOMPARE(MixTable(*m_module).asInt(QStringLiteral("Mix")), grade);
    QCOMPARE(m_module->ResultTable().currentIndex(), 0);
    const std::vector<InDBRow> after = m_module->InDB().rows();
    QCOMPARE(after.size(), compared.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        QCOMPARE(after[i].Name, compared[i].Name);
        QCOMPARE(after[i].Min, compared[i].Min);
        QCOMPARE(after[i].Max, compared[i].Max);
    }
}

void TestPrintController::whatThereIsToPrint()
{
    // Two grades in the current type and a comparison to print, but no results until identify().
    QCOMPARE(m_print->gradeCount(), 2);
    QVERIFY(m_print->hasComparison());
    QVERIFY(!m_print->hasResults());
    m_session->identify();
    QVERIFY(m_print->hasResults());
}

void TestPrintController::exportReport_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("fails");
    // The answer to the save box and the file expected; an empty answer is a cancel, which writes
    // nothing and does not fail.
    QTest::newRow("the format's ending added") << "отчет"
                                               << "отчет.pdf" << false;
    QTest::newRow("an ending kept") << "отчет.PDF"
                                    << "отчет.PDF" << false;
    QTest::newRow("cancelled") << ""
                               << "" << false;
    // A folder that does not exist makes the save fail with an error naming the path.
    QTest::newRow("missing folder") << "нет/отчет.pdf"
                                    << "" << true;
}

void TestPrintController::exportReport()
{
    QFETCH(QString, answer);
    QFETCH(QString, written);
    QFETCH(bool, fails);
    PreparedReport report;
    QVERIFY(m_print->print(PrintController::MixReport, PrintSettings(),
                           [&](const PreparedReport &prepared, bool) { report = prepared; }));
    // An empty answer stays empty, so the controller sees a cancel.
    const QString path = answer.isEmpty() ? QString() : m_dir.filePath(answer);
    m_dialogs.fileAnswers.enqueue(path);
    if (fails)
        m_dialogs.expect(Kind::Error, QStringLiteral("Не удалось сохранить отчет в файл ") + path);

    // exportReport returns true only when a file was written.
    QCOMPARE(m_print->exportReport(report, ExportFormat::Pdf), !written.isEmpty());
    QCOMPARE(m_dialogs.pendingExpectations(), 0);
    // Whatever the outcome, the first box shown is the save dialog.
    QCOMPARE(m_dialogs.shown.first().kind, Kind::SaveFile);
    if (!written.isEmpty())
        QVERIFY(isPdf(m_dir.filePath(written)));
    if (fails) {
        // The reason apart, and nothing left behind.
        QVERIFY(!m_dialogs.errorDetails().first().isEmpty());
        QVERIFY(!QFile::exists(path));
    }
}

// The export dialog proposes "1" (the OpenDocument formats no name) in the
// folder exported to last; the first time in the working folder.
void TestPrintController::exportDialogOpensInTheLastFolder()
{
    QSettings(QStringLiteral("Orvikon"), QStringLiteral("VelmarIdent"))
        .remove(QStringLiteral("Export"));
    PreparedReport report;
    QVERIFY(m_print->print(PrintController::MixReport, PrintSettings(),
                           [&](const PreparedReport &prepared, bool) { report = prepared; }));
    const QString folder = m_dir.filePath(QStringLiteral("отчеты"));
    QVERIFY(QDir().mkpath(folder));

    // A name without an ending; the PDF export adds ".pdf".
    m_dialogs.fileAnswers.enqueue(QDir(folder).filePath(QStringLiteral("первый")));
    QVERIFY(m_print->exportReport(report, ExportFormat::Pdf));
    m_dialogs.fileAnswers.enqueue(QString());
    QVERIFY(!m_print->exportReport(report, ExportFormat::Rtf));
    m_dialogs.fileAnswers.enqueue(QString());
    QVERIFY(!m_print->exportReport(report, ExportFormat::Odt));
    // The three proposals: "1" in the working folder, then "1" in the folder of the first export,
    // then that folder alone for ODT.
    QCOMPARE(m_dialogs.proposedPaths,
             (QStringList{QDir::current().filePath(QStringLiteral("1")),
                          QDir(folder).filePath(QStringLiteral("1")), folder}));
}

// Preparing tells each page of both passes, the count known in the second;
// stopped, nothing is output, nothing is said, and the cursors are back.
void TestPrintController::preparingTellsPagesAndStops()
{
    m_session->identify();
    m_print->prepareReports(m_session->reportTexts());
    PrintSettings settings;
    settings.ResultPrintTypeSelect = 1;
    QList<std::pair<int, int>> told;
    m_print->setPreparing([&](int page, int pages) {
        told.append({page, pages});
        // Returning true lets preparing go on.
        return true;
    });
    int pages = 0;
    QVERIFY(m_print->print(
        PrintController::ResultReport, settings,
        [&](const PreparedReport &prepared, bool) { pages = prepared.pageCount(); }));
    QVERIFY(pages > 0);
    // Every page is told once in each of the two passes: the first call is (1, 0), the count not
    // yet known, and the last is (pages, pages).
    QCOMPARE(told.size(), 2 * pages);
    QCOMPARE(told.first(), std::make_pair(1, 0));
    QCOMPARE(told.last(), std::make_pair(pages, pages));

    const int grade = MixTable(*m_module).asInt(QStringLiteral("Mix"));
    const int row = m_module->ResultTable().currentIndex();
    int outputs = 0;
    // Returns false as soon as a page count is known, so preparing stops in the second pass.
    m_print->setPreparing([](int, int pages) { return pages == 0; });
    QVERIFY(!m_print->print(PrintController::ResultReport, settings,
                            [&](const PreparedReport &, bool) { ++outputs; }));
    QCOMPARE(outputs, 0);
    // Stopped, the print leaves the current grade and the selected result row where they were.
    QCOMPARE(MixTable(*m_module).asInt(QStringLiteral("Mix")), grade);
    QCOMPARE(m_module->ResultTable().currentIndex(), row);
}

QTEST_MAIN(TestPrintController)
#include "test_printcontroller.moc"
