#include "reportgraph.h"

#include "tdbmodule.h"

#ifdef VELMAR_CLI_CHART
#include "tresultchart.h"
#endif

struct ReportGraph::Chart {
#ifdef VELMAR_CLI_CHART
    TResultChart view;
#endif
};

ReportGraph::ReportGraph(TDBModule &module)
    : m_module(module)
{
#ifdef VELMAR_CLI_CHART
    m_chart = std::make_unique<Chart>();
#endif
}

ReportGraph::~ReportGraph() = default;

std::function<QImage()> ReportGraph::provider()
{
#ifdef VELMAR_CLI_CHART
    return [this] {
        // The rows of the grade the report has just compared; the table's own
        // current row is left where it is.
        m_chart->view.FillComponentArray(m_module.InDB.rows(), m_module.ConcNumber);
        return m_chart->view.renderImage();
    };
#else
    return {};
#endif
}
