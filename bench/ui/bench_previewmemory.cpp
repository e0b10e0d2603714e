// Peak memory of the window's previewer of the result report «Все
// совпадающие» for 1,000 and 2,000 matching grades (the example diesel grade
// copied), against `velmarident report result --range all` for the same
// report. Each runs as a process of its own; the kernel counts its peak. The
// previewer's run prepares the report through the print controller, shows it
// and pages through it (first, middle, last page), closes it and reads what
// the process still holds. For comparison the same report is also shown the
// way the previewer used to show it: Qt's print preview widget, which keeps
// a recording of every page with its pictures. Passes when the previewer's
// peak is at most twice the tool's and the current grade is unchanged.
//
// usage: bench_previewmemory [COUNT...]    (default 1000 2000)
//        bench_previewmemory --child MODE DB CHR   (MODE: pages | qtpreview)
#include "childusage.h"
#include "dialogs.h"
#include "displaysuspension.h"
#include "identificationsession.h"
#include "printcontroller.h"
#include "reportpreview.h"
#include "reportpreviewpages.h"
#include "reportrenderer.h"
#include "reports/matchinggrades.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "texportmod.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <vector>

namespace {

// The previewer's peak may be at most this factor of the tool's peak: a tool peak of 150 MB allows
// 300 MB.
constexpr double MemoryLimit = 2.0;

// Display controls with nothing to suspend, since the child process has no grids; PrintController
// gets them instead of the window's.
struct NoGrids final : DisplayControls {
    void disableControls() override {}
    void enableControls() override {}
};

// Waits without a timeout; a crash or a nonzero exit ends the benchmark with the program's stderr.
void run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
}

// Resident memory now, from the kernel, in MB.
double residentMb()
{
    // Linux's view of this process; 0 when the file cannot be read or has no VmRSS line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+) kB"));
    const QRegularExpressionMatch match = rss.match(QString::fromLatin1(status.readAll()));
    // Kilobytes to MB: 204800 kB gives 200.0.
    return match.hasMatch() ? match.captured(1).toDouble() / 1024 : 0;
}

// ru_maxrss is the process's high-water mark in kilobytes on Linux, so it covers everything since
// start, catalogue load and identification included.
double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Child side. Loads the catalogue and chromatogram, identifies, notes the current grade, and
// prepares the reports. It then shows the result report in the mode asked for and prints one line
// of measurements for runPreview to parse. It returns 2 when the type, the chromatogram or the
// print fails, which the parent treats as a failed run.
int runChild(const QString &mode, const QString &db, const QString &chrom)
{
    TDBModule module(db);
    if (!module.GoToTypeNamed(MatchingGrades::DieselType))
        return 2;
    TChromModule chromModule;
    IdentificationSession session(module, chromModule);
    if (!session.load(chrom, 1, false).usable())
        return 2;
    session.identify();
    session.followCurrentGrade();
    // The current grade's key before printing, compared after it to see that showing the report
    // did not move it.
    const int grade = module.MixTable().asInt(QStringLiteral("Mix"));
    SilentDialogs dialogs;
    NoGrids grids;
    PrintController print(session, dialogs, grids);
    print.prepareReports(session.reportTexts());
    PrintSettings settings;
    settings.ResultPrintTypeSelect = 1; // «Все совпадающие»
    // Resident memory once reports are prepared, before the result report is shown.
    const double before = residentMb();

    QElapsedTimer timer;
    timer.start();
    int pages = 0;
    double shownMs = 0;
    QPrinter printer;
    const TExportMod exports;
    const bool printed =
        print.print(PrintController::ResultReport, settings, [&](PreparedReport &report, bool) {
            pages = report.pageCount();
            if (mode == QLatin1String("qtpreview")) {
                QPrinter previewPrinter;
                previewPrinter.setPageLayout(ReportRenderer::reportLayout());
                QPrintPreviewWidget view(&previewPrinter);
                QObject::connect(
                    &view, &QPrintPreviewWidget::paintRequested,
                    [&report](QPrinter *device) { ReportRenderer::drawReport(report, *device); });
                view.resize(900, 760);
                view.updatePreview();
                view.show();
                if (!QTest::qWaitForWindowExposed(&view))
                    qFatal("the preview was not shown");
                shownMs = timer.nsecsElapsed() / 1e6;
                // First, middle and last page: 41 pages visits 1, 20 and 41.
                for (const int page : {1, pages / 2, pages}) {
                    view.setCurrentPage(page);
                    QCoreApplication::processEvents();
                }
                // Leaves before the previewer path; the Qt preview and its printer are destroyed
                // here, before "closed" is read.
                return;
            }
            ReportPreview preview(std::move(report), printer, dialogs, exports);
            preview.resize(900, 760);
            preview.show();
            if (!QTest::qWaitForWindowExposed(&preview))
                qFatal("the previewer was not shown");
            shownMs = timer.nsecsElapsed() / 1e6;
            for (const int page : {1, pages / 2, pages}) {
                preview.ShowPage(page);
                // A synchronous repaint, so each page is actually drawn before the next is chosen.
                preview.View()->viewport()->repaint();
            }
        });
    // Read after the callback has returned and the preview widget is gone.
    const double closed = residentMb();
    const bool gradeKept = module.MixTable().asInt(QStringLiteral("Mix")) == grade;
    // The format must match the pattern in runPreview; kept is 1 only when printing succeeded and
    // the grade is unchanged.
    std::printf("peak=%.1f before=%.1f closed=%.1f ms=%.0f pages=%d kept=%d\n", peakMb(), before,
                closed, shownMs, pages, printed && gradeKept ? 1 : 0);
    return printed ? 0 : 2;
}

struct Child {
    double peak = 0;
    double before = 0;
    double closed = 0;
    double ms = 0;
    int pages = 0;
    bool kept = false;
};

Child runPreview(const QString &mode, const QString &db, const QString &chrom)
{
    QProcess child;
    // The child's stderr goes straight to ours; stdout is captured for the measurement line.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), mode, db, chrom});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        qFatal("the previewer's run failed");
    // Mirrors runChild's printf; ms is printed with %.0f, hence no decimals in its group.
    static const QRegularExpression line(QStringLiteral(
        "peak=([\\d.]+) before=([\\d.]+) closed=([\\d.]+) ms=(\\d+) pages=(\\d+) kept=(\\d)"));
    const QRegularExpressionMatch m =
        line.match(QString::fromLatin1(child.readAllStandardOutput()));
    if (!m.hasMatch())
        qFatal("the previewer's run said nothing");
    return {m.captured(1).toDouble(), m.captured(2).toDouble(),
            m.captured(3).toDouble(), m.captured(4).toDouble(),
            m.captured(5).toInt(),    m.captured(6) == QLatin1String("1")};
}

// The tool's peak, from the kernel's account of the finished child.
double toolPeakMb(const QStringList &arguments)
{
    // The tool runs as a process of its own, so its peak is not mixed with this process's memory.
    const ChildUsage usage = runMeasured(QStringLiteral(VELMARIDENT_EXE), arguments);
    if (!usage.succeeded())
        qFatal("the tool failed");
    return usage.maxRssKb / 1024.0;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Exactly the program, --child and three arguments select the child mode; any other arguments
    // are grade counts.
    if (arguments.size() == 5 && arguments.at(1) == QLatin1String("--child"))
        return runChild(arguments.at(2), arguments.at(3), arguments.at(4));

    std::vector<int> counts;
    // A non-numeric argument becomes a count of 0.
    for (const QString &argument : arguments.mid(1))
        counts.push_back(argument.toInt());
    if (counts.empty())
        counts = {1000, 2000};

    QTemporaryDir folder;
    const QString chromatogram = folder.filePath(QStringLiteral("diesel.chr"));
    // One chromatogram made up front and shared by every count.
    run(QStringLiteral(MAKECHROM_EXE), {QStringLiteral(DIESEL_JSON), chromatogram});
    bool pass = true;
    std::printf("%7s %6s %9s | %-34s | %-34s\n", "grades", "pages", "tool MB",
                "previewer: peak MB (x tool) closed", "Qt print preview: peak (x tool) closed");
    for (const int count : counts) {
        const QString db = folder.filePath(QStringLiteral("grades%1.db").arg(count));
        // A fresh example catalogue for each count, then filled with copies of the grade until
        // count grades match.
        run(QStringLiteral(VELMARIDENT_EXE),
            {QStringLiteral("init-db"), db, QStringLiteral("--example")});
        MatchingGrades::copyGrade(db, count);
        const QString pdf = folder.filePath(QStringLiteral("result.pdf"));
        const double tool = toolPeakMb(
            {QStringLiteral("--db"), db, QStringLiteral("report"), QStringLiteral("result"),
             QStringLiteral("--type"), MatchingGrades::DieselType, QStringLiteral("--range"),
             QStringLiteral("all"), chromatogram, QStringLiteral("-o"), pdf});
        // Only the tool's peak is needed, not the PDF.
        QFile::remove(pdf);
        // Each mode runs in its own process so one mode's peak cannot include the other's.
        const Child pages = runPreview(QStringLiteral("pages"), db, chromatogram);
        const Child qt = runPreview(QStringLiteral("qtpreview"), db, chromatogram);
        std::printf(
            "%7d %6d %9.1f | %8.1f (%4.2fx) %6.1f (%5.1f s) | %8.1f (%5.2fx) %6.1f (%5.1f s)\n",
            count, pages.pages, tool, pages.peak, pages.peak / tool, pages.closed, pages.ms / 1000,
            qt.peak, qt.peak / tool, qt.closed, qt.ms / 1000);
        std::printf("        before the preview: %.1f MB; current grade kept: %s\n", pages.before,
                    pages.kept ? "yes" : "NO");
        std::fflush(stdout);
        // Only the previewer decides the result; the Qt print preview is printed for comparison
        // alone.
        if (pages.peak > MemoryLimit * tool || !pages.kept)
            pass = false;
        // Each count's catalogue is removed before the next one is made, so the temporary folder
        // holds one at a time.
        QFile::remove(db);
    }
    std::printf("limit: the previewer's peak at most %.0fx the tool's, the grade kept: %s\n",
                MemoryLimit, pass ? "met" : "NOT met");
    return pass ? 0 : 1;
}
