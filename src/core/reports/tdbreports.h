#pragma once

#include "comparisonsnapshot.h"
#include "reportdatasets.h"
#include "reporttemplate.h"
#include "treportvisibe.h"

#include <memory>
#include <optional>

class TDBModule;

// The report side of the database module: the report datasets, the three
// report templates, the dataset handlers and the graph pictures.
//
// The catalogue report walks the module's catalogue cursors. The result and
// comparison reports print a snapshot of the grades compared
// (SetComparisons), taken before preparing: their datasets and graphs read it,
// not the module's tables.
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
    RowsDataset<ReportedGrade> ReportResultDBDataSet; // the snapshot's grades
    RowsDataset<InDBRow> frxInDBDataSet;              // the comparison of one of them

    std::unique_ptr<ReportTemplate> MixListReport;
    std::unique_ptr<ReportTemplate> ResultListReport;
    std::unique_ptr<ReportTemplate> InMixReport;

    // What the result and comparison reports print from now on. The
    // comparison report prints the first grade.
    void SetComparisons(ComparisonSnapshot ASnapshot);
    const ComparisonSnapshot &Comparisons() const { return m_snapshot; }

    // Handlers called after the engine moved the result cursor: the
    // comparison list and the graph follow the grade reached.
    void ReportResultDBDataSetFirst();
    void ReportResultDBDataSetNext();
    void ReportResultDBDataSetPrior();
    // Handlers called after the engine moved the grade cursor: the component
    // rows read next belong to the grade just reached.
    void FrMixDBDataSetFirst();
    void FrMixDBDataSetNext();
    void FrMixDBDataSetPrior();

    // The ranges the graphs show when the window's chart is zoomed; none:
    // all of each grade's data. Taken into the next snapshots.
    std::optional<GraphRanges> GraphView;

    // Picture1 of ResultListReport from the graph of the grade at the result
    // cursor, or of InMixReport from the first grade: 690 x 850, drawn when
    // the page is drawn. No grade leaves the picture blank.
    void SetReportGraph();
    void SetReportGraph2();

private:
    void setGraph(ReportTemplate &report, const ReportedGrade *grade);
    void showGrade(const ReportedGrade *grade);

    ComparisonSnapshot m_snapshot;

    TDBModule &m_module;
    TReportVisibe &m_switches;
};
