#pragma once

#include <QString>

// The headings the catalogue's grids give their columns ("Максимал." for
// MaxConc), by which the undo steps and the change history name a changed
// column to the operator.
namespace ColumnHeadings {

// The heading of column (a name of CatalogueColumns, in any case) of table;
// a column no grid shows keeps its own name.
QString of(const QString &table, const QString &column);

} // namespace ColumnHeadings
