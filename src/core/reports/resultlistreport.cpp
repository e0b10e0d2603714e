// The result report ResultListReport and the comparison report InMixReport.
#include "reportblocks.h"
#include "reportdataset.h"
#include "reportlayouts.h"
#include "reportunits.h"
#include "treportvisibe.h"

using namespace ReportBlocks;

namespace {

std::unique_ptr<ReportTemplate> comparisonReport(const QString &name)
{
    auto report = std::make_unique<ReportTemplate>();
    report->name = name;
    report->pageSize = ReportUnits::a4();
    report->margins = ReportUnits::marginsMm(19.84375, 10.00125, 6.61458333333333, 10.00125);
    report->variables.insert(QStringLiteral("ChromFileName"), QString());
    report->variables.insert(QStringLiteral("Operator"), QString());
    report->variables.insert(QStringLiteral("Catalogue"), QString());
    report->variables.insert(QStringLiteral("ResultFacts"), QString());
    report->variables.insert(QStringLiteral("MixtureType"), QString());
    return report;
}

ReportCell centredHeading(double width, double top, double height, const QString &text)
{
    ReportCell heading = cell(ReportStyles::subTopicHeader(), 0, top, width, height, text);
    heading.style.hAlign = CellStyle::HAlign::Center;
    return heading;
}

// The conclusion and operator blocks that end both reports, and the page footer.
void addEnding(ReportTemplate &report, ReportSources &sources, double width)
{
    report.addBand(conclusion(sources.switches.Ending, width));
    report.addBand(operatorBlock(sources.switches.OperatorName));
    report.pageFooter = pageFooter(width, true, true);
}

} // namespace

std::unique_ptr<ReportTemplate> makeResultListReport(ReportSources &sources)
{
    auto report = comparisonReport(QStringLiteral("ResultListReport"));
    const double width = report->usableWidth();

    report->title = band(49);
    addTitleStrip(*report->title);
    report->title->addCell(
        centredHeading(width, 28, 21, QStringLiteral("Результаты идентификации")));

    ReportBand &file = report->addBand(band(16));
    leftAligned(file.addCell(header(0, 0, 148, 16, QStringLiteral("Файл хроматограммы"))));
    file.addCell(value(148, 0, 545.7, 16, QStringLiteral("[ChromFileName]")));

    report->addBand(sampleLine(sources.switches.Probe));

    // One block per matching grade, each after the first on a new page.
    ReportBand &result = report->addBand(band(39, &sources.results));
    result.startNewPageAfterFirst = true;
    result.addCell(header(0, 8, 566, 16, QStringLiteral("Сорт"), 10));
    result.addCell(header(566, 8, 127.7, 16, QStringLiteral("СКО"), 5));
    result.addCell(value(0, 23, 566, 16, QStringLiteral("[Результат.\"MixName\"]")));
    ReportCell &ass =
        result.addCell(value(566, 23, 127.7, 16, QStringLiteral("[Результат.\"ASS\"]"), 5));
    ass.format = DisplayFormat::number(QStringLiteral("%2.7f"));
    result.addDetail(comparisonList(sources.inDB, 16, false));
    result.addDetail(graph(sources.switches.ConcGraph, 855, 5));

    // An identification in which no grade of the type fits is a result too.
    // (The grades that came closest go below it.)
    ReportBand &none = report->addBand(band(40, &sources.switches.NoGrade));
    leftAligned(none.addCell(header(0, 8, 148, 16, QStringLiteral("Тип смеси"))));
    none.addCell(value(148, 8, 545.7, 16, QStringLiteral("[MixtureType]")));
    none.addCell(header(0, 24, 693.7, 16, QStringLiteral("Подходящих сортов нет"), 10));

    addEnding(*report, sources, width);
    return report;
}

std::unique_ptr<ReportTemplate> makeInMixReport(ReportSources &sources)
{
    auto report = comparisonReport(QStringLiteral("InMixReport"));
    const double width = report->usableWidth();
    report->datasets.push_back(&sources.mixes);

    report->title = band(85);
    addTitleStrip(*report->title);
    report->title->addCell(
        centredHeading(width, 28, 19, QStringLiteral("Сравнение хроматограммы и сорта")));
    leftAligned(
        report->title->addCell(header(0, 53, 148, 16, QStringLiteral("Файл хроматограммы"))));
    report->title->addCell(value(148, 53, 545.7, 16, QStringLiteral("[ChromFileName]"), 5));
    leftAligned(
        report->title->addCell(header(0, 69, 148, 16, QStringLiteral("Сравниваемый сорт"))));
    report->title->addCell(value(148, 69, 545.7, 16, QStringLiteral("[Смеси.\"Name\"]"), 5));

    report->addBand(sampleLine(sources.switches.Probe));
    report->addBand(comparisonList(sources.inDB, 17, true));
    report->addBand(graph(sources.switches.ConcGraph, 854, 4));

    addEnding(*report, sources, width);
    return report;
}
