#pragma once

#include "identtables.h"
#include "memorytablemodel.h"

#include <QColor>
#include <functional>

class QObject;
class QTableView;

// The three grids of the identification pages: the comparison of the grade
// compared last (InDB), the components found in the chromatogram (InMix) and
// the matching grades (ResultTable). Each has its columns, formats, widths and
// colours here; the window only gives the tables and the views.
namespace IdentificationGrids {

// Text colour of a comparison row: green when the component is present and
// within its range, grey when it is missing, red when present but out of
// range.
QColor CompareRowColour(const InDBRow &ARow);

// Colour of the result row at AIndex (0-based) when the closest grade is the
// record AMinAssRecNo (1-based, 0 for none): green for that row, none otherwise.
QColor ResultRowColour(int AIndex, int AMinAssRecNo);

MemoryTableModel<InDBRow> *CompareModel(const InDBTable &AInDB, QObject *AParent);
MemoryTableModel<InMixRow> *IdentModel(const InMixTable &AInMix, QObject *AParent);
// AMinAssRecNo gives the record number of the closest grade when a row is drawn.
MemoryTableModel<ResultRow> *ResultModel(const ResultMemoryTable &AResults,
                                         std::function<int()> AMinAssRecNo, QObject *AParent);

// Column widths, fixed columns, two-line titles and the "+"/"-" cells.
void SetupCompareGrid(QTableView *AGrid);
void SetupIdentGrid(QTableView *AGrid);
void SetupResultGrid(QTableView *AGrid);

} // namespace IdentificationGrids
