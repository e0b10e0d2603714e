#pragma once

#include "reportdatasets.h"
#include "reporttemplate.h"
#include "treportvisibe.h"

#include <QImage>
#include <functional>
#include <memory>

class TDBModule;
struct InDBRow;
struct ResultRow;

// The report side of the database module: the report datasets over its
// cursors and memory tables, the three report templates, the dataset handlers
// that keep the catalogue cursors in step while a report is prepared, and the
// graph pictures.
//
// Creating it sets the module's OnSetReportGraph hook, so every PositionOnMix
// refreshes the result report's picture.
class TDBReports
{
public:
    TDBReports(TDBModule &module, TReportVisibe &switches);
    ~TDBReports();

    TDBReports(const TDBReports &) = delete;
    TDBReports &operator=(const TDBReports &) = delete;

    TDBModule &module() { return m_module; }
    TReportVisibe &switches() { return m_switches; }

    // Report datasets, by the names of the templates' data bindings.
    ResultSetDataset FrThemeDBDataset;
    ResultSetDataset FrMixDBDataSet;
    ResultSetDataset ReportComponentDataSet;
    ResultSetDataset FrDivideDBDataset;
    MemoryTableDataset<ResultRow> ReportResultDBDataSet;
    MemoryTableDataset<InDBRow> frxInDBDataSet;

    std::unique_ptr<ReportTemplate> MixListReport;
    std::unique_ptr<ReportTemplate> ResultListReport;
    std::unique_ptr<ReportTemplate> InMixReport;

    // Handlers called after the engine moved the result cursor: the grade
    // cursor follows the result row (PositionOnMix).
    void ReportResultDBDataSetFirst();
    void ReportResultDBDataSetNext();
    void ReportResultDBDataSetPrior();
    // Handlers called after the engine moved the grade cursor: the component
    // rows read next belong to the grade just reached.
    void FrMixDBDataSetFirst();
    void FrMixDBDataSetNext();
    void FrMixDBDataSetPrior();

    // The comparison chart as an 850 x 690 picture on white, drawn for the
    // grade compared last; an empty image when there is no chart (the report's
    // picture then stays blank). The window plugs its chart in here.
    std::function<QImage()> GraphProvider;

    // Picture1 of ResultListReport, or of InMixReport, from the chart: turned
    // a quarter turn, 690 x 850.
    void SetReportGraph();
    void SetReportGraph2();

private:
    void setGraph(ReportTemplate &report);

    TDBModule &m_module;
    TReportVisibe &m_switches;
};
