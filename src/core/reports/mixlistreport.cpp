// The catalogue report MixListReport.
#include "cataloguecolumns.h"
#include "reportblocks.h"
#include "reportdataset.h"
#include "reportlayouts.h"
#include "reportunits.h"
#include "treportvisibe.h"

using namespace ReportBlocks;

namespace {

namespace Column = CatalogueColumns;

// The expression of one catalogue column of a dataset: [Dataset."Column"].
QString field(const QString &dataset, const QString &column)
{
    return QStringLiteral("[%1.\"%2\"]").arg(dataset, column);
}

ReportCell &withFormat(ReportCell &cell, const DisplayFormat &format)
{
    cell.format = format;
    return cell;
}

// A growing description line across the page that may continue on the next.
std::unique_ptr<ReportBand> description(ReportDataset &dataset, double width, const QString &text)
{
    auto line = band(16, &dataset);
    line->stretch = true;
    line->allowSplit = true;
    ReportCell &cell = line->addCell(value(0, 0, width, 16, text, 10));
    cell.grow = true;
    return line;
}

} // namespace

std::unique_ptr<ReportTemplate> makeMixListReport(ReportSources &sources)
{
    auto report = std::make_unique<ReportTemplate>();
    report->variables.insert(QStringLiteral("Catalogue"), QString());
    report->name = QStringLiteral("MixListReport");
    report->pageSize = ReportUnits::a4();
    report->margins = ReportUnits::marginsMm(19.84375, 5.29166666666667, 10.00125, 10.00125);
    const double width = report->usableWidth();
    const DisplayFormat general = DisplayFormat::number(QStringLiteral("%g"));
    const DisplayFormat blankPlus = DisplayFormat::boolean(QStringLiteral(" ,+"));

    report->title = band(54);
    addTitleStrip(*report->title);
    report->title->addCell(
        cell(ReportStyles::subTopicHeader(), 1, 28, 166, 21, QStringLiteral("Определяемые сорта")));

    // The type, printed even when it has no grades.
    ReportBand &type = report->addBand(band(19, &sources.themes));
    leftAligned(type.addCell(header(0, 3, 52.9, 16, QStringLiteral("Тип"), 10)));
    type.addCell(value(52.9, 3, 628, 16, field(QStringLiteral("Категории"), Column::Name), 10));
    type.addDetail(description(sources.switches.ThemeComment, width,
                               QStringLiteral("Описание: ")
                                   + field(QStringLiteral("Категории"), Column::Comment)));

    // Each grade with its own small header row, printed even without components.
    ReportBand &grade = type.addDetail(band(44, &sources.mixes));
    grade.addCell(header(0, 12, 47.9, 16, QStringLiteral("№")));
    leftAligned(grade.addCell(header(47.9, 12, 633, 16, QStringLiteral("Сорт"), 10)));
    centred(grade.addCell(value(0, 28, 47.9, 16, QStringLiteral("[Line]"), 5)));
    grade.addCell(value(47.9, 28, 633, 16, field(QStringLiteral("Смеси"), Column::Name), 10));
    grade.addDetail(description(sources.switches.MixComment, width,
                                QStringLiteral("Описание: ")
                                    + field(QStringLiteral("Смеси"), Column::Comment)));

    // Components.
    ReportBand &components = grade.addDetail(band(16, &sources.components));
    components.header = band(32);
    ReportBand &ch = *components.header;
    vCentred(ch.addCell(header(0, 0, 47.9, 32, QStringLiteral("№"))));
    vCentred(ch.addCell(header(47.9, 0, 370.1, 32, QStringLiteral("Компонент"), 10)));
    ch.addCell(header(418, 0, 164.9, 16, QStringLiteral("Концентрация"), 10));
    leftAligned(ch.addCell(header(418, 16, 81, 16, QStringLiteral("Минимал."), 10)));
    leftAligned(ch.addCell(header(499, 16, 83.9, 16, QStringLiteral("Максимал."), 10)));
    vCentred(ch.addCell(header(581, 0, 50, 32, QStringLiteral("Группа"), 3)));
    vCentred(ch.addCell(header(631, 0, 50, 32, QStringLiteral("Выкл."), 3)));
    centred(components.addCell(value(0, 0, 47.9, 16, QStringLiteral("[Line]"), 5)));
    components.addCell(
        value(47.9, 0, 370.1, 16, field(QStringLiteral("Компоненты"), Column::GostName), 10));
    withFormat(components.addCell(
                   value(418, 0, 81, 16, field(QStringLiteral("Компоненты"), Column::MinConc), 10)),
               general);
    withFormat(components.addCell(value(498, 0, 84.9, 16,
                                        field(QStringLiteral("Компоненты"), Column::MaxConc), 10)),
               general);
    withFormat(components.addCell(
                   value(581, 0, 50, 16, field(QStringLiteral("Компоненты"), Column::IsGroup), 10)),
               blankPlus);
    withFormat(components.addCell(
                   value(631, 0, 50, 16, field(QStringLiteral("Компоненты"), Column::Enabled), 10)),
               blankPlus);

    // Ratios, always in full, and an empty footer after them.
    ReportBand &ratios = grade.addDetail(band(16, &sources.divides));
    ratios.header = band(39);
    ReportBand &rh = *ratios.header;
    vCentred(rh.addCell(header(0, 7, 47.9, 32, QStringLiteral("№"))));
    vCentred(rh.addCell(header(47.9, 7, 370.1, 32, QStringLiteral("Соотношение"), 10)));
    rh.addCell(header(418, 7, 164.9, 16, QStringLiteral("Соотношение"), 10));
    leftAligned(rh.addCell(header(419, 23, 80, 16, QStringLiteral("Минимал."), 10)));
    leftAligned(rh.addCell(header(498, 23, 84.9, 16, QStringLiteral("Максимал."), 10)));
    vCentred(rh.addCell(header(583, 7, 98, 32, QStringLiteral("Выкл."), 3)));
    centred(ratios.addCell(value(0, 0, 47.9, 16, QStringLiteral("[Line]"), 5)));
    ratios.addCell(value(47.9, 0, 418.1, 16,
                         field(QStringLiteral("Соотношения"), Column::Name1) + QStringLiteral(" / ")
                             + field(QStringLiteral("Соотношения"), Column::Name2),
                         10));
    withFormat(ratios.addCell(value(466, 0, 81, 16,
                                    field(QStringLiteral("Соотношения"), Column::MinConc), 10)),
               general);
    withFormat(ratios.addCell(value(546, 0, 84.9, 16,
                                    field(QStringLiteral("Соотношения"), Column::MaxConc), 10)),
               general);
    withFormat(ratios.addCell(value(631, 0, 50, 16,
                                    field(QStringLiteral("Соотношения"), Column::Enabled), 10)),
               blankPlus);
    ratios.footer = band(12);

    report->pageFooter = pageFooter(width, true);
    return report;
}
