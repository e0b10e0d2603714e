#pragma once

#include "reporttemplate.h"

#include <memory>

class ReportDataset;
class TReportVisibe;

// The datasets the three layouts read, by their aliases.
struct ReportSources {
    ReportDataset &themes;     // "Категории"
    ReportDataset &mixes;      // "Смеси"
    ReportDataset &components; // "Компоненты"
    ReportDataset &divides;    // "Соотношения"
    ReportDataset &results;    // "Результат"
    ReportDataset &inDB;       // "В хроматограмме"
    TReportVisibe &switches;
};

// The catalogue report: one type with its grades, components and ratios.
std::unique_ptr<ReportTemplate> makeMixListReport(ReportSources &sources);
// The matching grades, each with its comparison and graph, then the conclusion.
std::unique_ptr<ReportTemplate> makeResultListReport(ReportSources &sources);
// The chromatogram compared with the grade at the grade cursor.
std::unique_ptr<ReportTemplate> makeInMixReport(ReportSources &sources);
