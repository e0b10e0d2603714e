#pragma once

#include <QImage>
#include <functional>
#include <memory>

class TDBModule;

// The graph picture of the result and comparison reports written by the tool:
// the desktop program's comparison chart, filled from the module's InDB for the
// grade being printed and drawn off screen at 850 x 690 on white. A build
// without the widgets library (core-only) leaves the picture blank.
class ReportGraph
{
public:
    explicit ReportGraph(TDBModule &module);
    ~ReportGraph();

    ReportGraph(const ReportGraph &) = delete;
    ReportGraph &operator=(const ReportGraph &) = delete;

    // For TDBReports::GraphProvider; empty when no chart can be drawn.
    std::function<QImage()> provider();

private:
    struct Chart;
    TDBModule &m_module;
    std::unique_ptr<Chart> m_chart;
};
