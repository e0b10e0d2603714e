#pragma once

#include "concentrationgraph.h"
#include "identtables.h"

#include <optional>
#include <vector>

// One grade as the result and comparison reports print it.
struct ReportedGrade {
    ResultRow result;          // its line of the result list
    std::vector<InDBRow> rows; // its comparison with the chromatogram, row by row
};

// What the result and comparison reports print, taken from the database
// module before preparing: the report engine walks these rows and draws these
// graphs, and moves none of the module's cursors.
struct ComparisonSnapshot {
    std::vector<ReportedGrade> grades;
    int concNumber = 1;                   // titles the graph's concentration axis
    std::optional<GraphRanges> graphView; // the window's zoom, when the user made one

    GraphData graph(const ReportedGrade &grade) const
    {
        GraphData data = GraphData::fromRows(grade.rows, concNumber);
        data.view = graphView;
        return data;
    }
};
