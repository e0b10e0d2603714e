#pragma once

#include "pagesource.h"
#include "preparedreport.h"
#include "reportstyle.h"

#include <QColor>
#include <QString>
#include <memory>
#include <vector>

// One cell of a page laid on a grid: a text or picture item of the page, or a
// piece of background, with the grid lines it spans and how it looks.
struct GridCell {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    QString text; // the lines printed on this page, one per line
    ReportFont font;
    CellStyle::HAlign hAlign = CellStyle::HAlign::Left;
    CellStyle::VAlign vAlign = CellStyle::VAlign::Top;
    QColor fill; // invalid: none
    ReportFrame frame;
    const PreparedItem *picture = nullptr; // a picture item, drawn from the cell's top-left
    bool pageFooter = false;
    QString name; // of a named report object: what the report is, in a footer

    bool hasContent() const { return !text.isEmpty() || picture; }
};

// A page on the grid: its rows, its cells and which cell covers each place.
struct GridPage {
    std::vector<double> rows;    // row edges in units from the page's top, one more than rows
    std::vector<GridCell> cells; // by row, then column; no two overlap
    std::vector<int> owner;      // rows x columns: the cell covering each place, -1 for none
    // The page the cells' pictures point into, held as long as the grid page.
    std::shared_ptr<const PreparedPage> source;

    int rowCount() const { return rows.empty() ? 0 : int(rows.size()) - 1; }
    double rowHeight(int row) const { return rows[std::size_t(row) + 1] - rows[std::size_t(row)]; }
    int ownerAt(int row, int column, int columnCount) const
    {
        return owner[std::size_t(row) * std::size_t(columnCount) + std::size_t(column)];
    }
};

// Lays the pages of a report on a grid for the table-shaped formats
// (spreadsheets, and documents built of tables): the edges of the items
// become grid lines, edges closer than the tolerance count as one, and every
// text or picture item becomes a cell spanning the lines it lies between.
// All pages share the columns, so one sheet can hold the whole report; rows
// are worked out page by page, when a page is asked for, so memory stays in
// proportion to one page: the pages are read from their source twice, once
// for the columns and once as each is asked for.
//
// Where items overlap, the first one keeps the place: a later item takes the
// free places from its top-left corner on, or, when that corner is taken too,
// gives its text to the cell there - unless it lies on the leading or
// trailing part of an earlier text's strip of the same rows (a catalogue line
// on the page footer's bar), which then gives that part up, so that both
// texts keep cells of their height. Gradients are backgrounds: they fill the
// cells they lie behind and the free places they cover.
class ExportGrid
{
public:
    explicit ExportGrid(const PageSource &pages, double tolerance = 2.0);
    explicit ExportGrid(const PreparedReport &report, double tolerance = 2.0);

    // Column edges in units from the page's left, one more than columns.
    const std::vector<double> &columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()) - 1; }
    double columnWidth(int column) const
    {
        return m_columns[std::size_t(column) + 1] - m_columns[std::size_t(column)];
    }

    GridPage page(int index) const;

private:
    void findColumns();

    std::unique_ptr<ReportPages> m_own; // a report given as a whole
    const PageSource &m_pages;
    double m_tolerance;
    std::vector<double> m_columns;
    std::vector<double> m_columnStarts; // the smallest edge each column line stands for
};
