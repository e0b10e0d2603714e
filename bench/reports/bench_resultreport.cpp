// The result report of 50 matching grades, each with its comparison table and
// a graph picture: the time to prepare and write it as PDF, and the file's size.
// usage: bench_resultreport [KEEP.pdf] (keeps a copy of the report to look at)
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
#include <QRandomGenerator>
#include <cstdio>

namespace {

// Both counts fix the report's size: 50 grades, each listing the same 15 components.
constexpr int Grades = 50;
constexpr int ComponentsPerGrade = 15;

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TempCatalogue catalogue;
    ScriptedDialogs dialogs;
    TDBModule module(catalogue.path());
    const int theme = module.InsertTheme(QStringLiteral("Тип"), {});
    QRandomGenerator random(5);
    // The chromatogram's 15 components get concentrations in [10, 90), while every grade below
    // allows 0..100 for each of them, so every grade is expected to match, as checked further
    // down.
    std::vector<InMixRow> inMix;
    QStringList names;
    for (int c = 0; c < ComponentsPerGrade; ++c) {
        names << QStringLiteral("Компонент %1").arg(c + 1);
        inMix.push_back({c + 1, names.last(), 10 + random.bounded(80.0), false});
    }
    for (int g = 0; g < Grades; ++g) {
        const int mix = module.InsertMix(QStringLiteral("Сорт %1").arg(g + 1), {}, theme);
        for (int c = 0; c < ComponentsPerGrade; ++c)
            module.InsertComponent(mix, 0, 100, names[c], QStringLiteral("ГОСТ ") + names[c], false,
                                   false);
    }
    ThemeTable(module).requery();
    ThemeTable(module).locate(QStringLiteral("Theme"), theme);
    ModuleTablesForTests::inMix(module).assign(inMix);
    module.SetMethodNames(MethodNames(names, {}));

    TChromModule chrom;
    TReportVisibe switches;
    TDBReports reports(module, switches);
    PrintReports printing(reports, chrom);
    // AllMixCompare fills ResultTable, and the row it returns goes to SetMinAssRecNo.
    printing.SetMinAssRecNo(module.AllMixCompare());
    // Whenever the module scrolls to a grade, that grade's comparison is computed afresh, so its
    // table in the report reflects it; the deviation it yields is not used here.
    QObject::connect(&module, &TDBModule::gradeScrolled, &module, [&module] {
        double deviation = 0;
        module.CompareOneMix(deviation);
    });
    // Enabled only once the handler is connected, so no scroll goes unhandled.
    module.SetAllowScrollEvent(true);
    // Fewer matches would shrink the report and make the timing meaningless, so the run stops
    // instead.
    if (module.ResultTable().count() != Grades)
        qFatal("%d grades matched", module.ResultTable().count());
    printing.Settings.ResultPrintTypeSelect = 1;
    printing.Settings.ResultDetailBox = {true, true, true, true};
    module.SetPrintedEnding(QStringLiteral("Заключение.\n"));
    module.SetPrintedOperator(QStringLiteral("Оператор"));

    QElapsedTimer timer;
    timer.start();
    // Preparing is timed apart from drawing, as in the catalogue report benchmark.
    const PreparedReport report = printing.PrintResultReport();
    const double prepareMs = timer.nsecsElapsed() / 1e6;
    const QString path = catalogue.folder() + QStringLiteral("/result.pdf");
    timer.restart();
    ReportRenderer::writePdf(report, path);
    const double drawMs = timer.nsecsElapsed() / 1e6;

    // The optional copy is written after both timings, so it adds nothing to them.
    if (argc > 1)
        ReportRenderer::writePdf(report, QString::fromLocal8Bit(argv[1]));
    std::printf("matching grades:    %d\n", module.ResultTable().count());
    std::printf("pages:              %d\n", report.pageCount());
    std::printf("prepare (2 passes): %8.1f ms\n", prepareMs);
    std::printf("draw to PDF:        %8.1f ms\n", drawMs);
    std::printf("written in:         %8.1f ms\n", prepareMs + drawMs);
    std::printf("PDF size:           %lld bytes\n", static_cast<long long>(QFileInfo(path).size()));
    // No limit is checked; the figures are only printed.
    return 0;
}
