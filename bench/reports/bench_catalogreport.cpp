// The catalogue report of a type with 1,000 grades of 20 components each:
// prepared (both passes), then drawn to PDF, in one run. Passes when preparing
// takes at most as long as drawing.
#include "bigcatalogue.h"
#include "moduletables.h"
#include "printreports.h"
#include "reportrenderer.h"
#include "scripteddialogs.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "tdbreports.h"
#include "tempcatalogue.h"
#include "treportvisibe.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    // Set before QGuiApplication is built, since the platform is chosen at construction; this lets
    // the report draw with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TempCatalogue catalogue;
    ScriptedDialogs dialogs;
    TDBModule module(catalogue.path());
    std::printf("building %d grades x %d components...\n", BigCatalogue::Grades,
                BigCatalogue::ComponentsPerGrade);
    const int theme = BigCatalogue::fill(module);
    // Requerying then locating makes the new type current, so the report covers its grades.
    ThemeTable(module).requery();
    ThemeTable(module).locate(QStringLiteral("Theme"), theme);

    TChromModule chrom;
    TReportVisibe switches;
    TDBReports reports(module, switches);
    PrintReports printing(reports, chrom);
    printing.Settings.PrintTypeSelect = 1;
    printing.Settings.MixDetailBox = {true, false, true};

    QElapsedTimer timer;
    timer.start();
    // Only preparation is inside this timing; drawing is timed separately so the two can be
    // compared.
    const PreparedReport report = printing.PrintMixReport();
    const double prepareMs = timer.nsecsElapsed() / 1e6;

    // The PDF sits in the temporary catalogue's folder and goes away with it.
    const QString path = catalogue.folder() + QStringLiteral("/catalogue.pdf");
    timer.restart();
    ReportRenderer::writePdf(report, path);
    const double drawMs = timer.nsecsElapsed() / 1e6;

    std::printf("pages:              %d\n", report.pageCount());
    std::printf("prepare (2 passes): %8.1f ms\n", prepareMs);
    std::printf("draw to PDF:        %8.1f ms\n", drawMs);
    std::printf("PDF size:           %lld bytes\n", static_cast<long long>(QFileInfo(path).size()));
    std::printf("prepare / draw:     %8.2f (limit 1)\n", prepareMs / drawMs);
    // Exit 0 when preparing takes no longer than drawing, else 1; 300 ms against 400 ms prints
    // 0.75 and passes.
    return prepareMs <= drawMs ? 0 : 1;
}
