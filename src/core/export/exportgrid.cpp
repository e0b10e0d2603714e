#include "exportgrid.h"

#include "exportunits.h"

#include <algorithm>

namespace {

// Edges closer than the tolerance to the first edge of their group become one
// grid line at that first edge. starts receives the same values: the lookup
// below finds a value's line by the last start not above it.
std::vector<double> gridLines(std::vector<double> edges, double tolerance)
{
    std::sort(edges.begin(), edges.end());
    std::vector<double> lines;
    for (double edge : edges)
        if (lines.empty() || edge - lines.back() > tolerance)
            lines.push_back(edge);
    if (lines.empty())
        lines.push_back(0);
    if (lines.size() < 2)
        lines.push_back(lines.back() + std::max(1.0, tolerance));
    return lines;
}

int lineOf(const std::vector<double> &lines, double value)
{
    const auto it = std::upper_bound(lines.begin(), lines.end(), value);
    return it == lines.begin() ? 0 : int(it - lines.begin()) - 1;
}

// The span [first, last) of lines an extent covers: at least one.
std::pair<int, int> spanOf(const std::vector<double> &lines, double from, double to)
{
    int first = lineOf(lines, from);
    int last = lineOf(lines, to);
    const int count = int(lines.size());
    if (last <= first) {
        if (first + 1 < count)
            last = first + 1;
        else
            first = last - 1;
    }
    return {first, last};
}

QString printedText(const PreparedItem &item)
{
    QString text;
    for (const PreparedLine &line : item.lines) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += line.text;
    }
    return text;
}

bool placed(const PreparedItem &item)
{
    return item.kind == PreparedItem::Kind::Text || item.kind == PreparedItem::Kind::Picture;
}

} // namespace

ExportGrid::ExportGrid(const PreparedReport &report, double tolerance)
    : m_own(std::make_unique<ReportPages>(report))
    , m_pages(*m_own)
    , m_tolerance(tolerance)
{
    findColumns();
}

ExportGrid::ExportGrid(const PageSource &pages, double tolerance)
    : m_pages(pages)
    , m_tolerance(tolerance)
{
    findColumns();
}

void ExportGrid::findColumns()
{
    // Distinct edges only: a report of thousands of pages repeats the same
    // few dozen.
    std::vector<double> edges;
    for (int index = 0; index < m_pages.pageCount(); ++index) {
        const std::shared_ptr<const PreparedPage> page = m_pages.page(index);
        for (const PreparedItem &item : page->items) {
            edges.push_back(item.rect.left());
            edges.push_back(item.rect.right());
        }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    }
    m_columns = gridLines(std::move(edges), m_tolerance);
}

GridPage ExportGrid::page(int index) const
{
    GridPage result;
    result.source = m_pages.page(index);
    const PreparedPage &source = *result.source;
    std::vector<double> edges;
    edges.reserve(source.items.size() * 2);
    for (const PreparedItem &item : source.items) {
        edges.push_back(item.rect.top());
        edges.push_back(item.rect.bottom());
    }
    result.rows = gridLines(std::move(edges), m_tolerance);

    const int columns = columnCount();
    const int rows = result.rowCount();
    result.owner.assign(std::size_t(rows) * std::size_t(columns), -1);
    std::vector<QColor> background(result.owner.size());
    auto at = [columns](int row, int column) {
        return std::size_t(row) * std::size_t(columns) + std::size_t(column);
    };
    auto isFree = [&](int row, int column) { return result.owner[at(row, column)] < 0; };

    for (const PreparedItem &item : source.items) {
        const auto [top, bottom] = spanOf(result.rows, item.rect.top(), item.rect.bottom());
        const auto [left, right] = spanOf(m_columns, item.rect.left(), item.rect.right());
        if (item.kind == PreparedItem::Kind::Gradient) {
            const QColor fill = ExportUnits::middle(item.topColor, item.bottomColor);
            for (int r = top; r < bottom; ++r)
                for (int c = left; c < right; ++c)
                    if (!background[at(r, c)].isValid())
                        background[at(r, c)] = fill;
            continue;
        }
        if (!placed(item))
            continue;
        GridCell cell;
        cell.fill = item.fill;
        cell.frame = item.frame;
        cell.pageFooter = item.pageFooter;
        cell.name = item.name;
        if (item.kind == PreparedItem::Kind::Picture) {
            cell.picture = &item;
        } else {
            cell.text = printedText(item);
            cell.font = item.font;
            cell.hAlign = item.hAlign;
            cell.vAlign = item.vAlign;
        }

        if (!isFree(top, left)) {
            const int ownerId = result.owner[at(top, left)];
            GridCell &owner = result.cells[std::size_t(ownerId)];
            if (!cell.hasContent())
                continue;
            // A text on the leading or trailing part of a strip with a text
            // of its own (the page footer's bar and the catalogue line on
            // it): the strip gives that part up, so each text keeps a cell of
            // its height. Two texts in one cell of a strip's height would
            // hide the second line.
            const int ownerEnd = owner.column + owner.columnSpan;
            const bool sameRows = owner.row == top && owner.rowSpan == bottom - top;
            const bool leading = owner.column == left && right < ownerEnd;
            const bool trailing = left > owner.column && right == ownerEnd;
            if (sameRows && owner.hasContent() && !owner.picture && !cell.picture
                && (leading || trailing)) {
                if (!cell.fill.isValid())
                    cell.fill = owner.fill;
                cell.frame = owner.frame;
                cell.row = top;
                cell.rowSpan = owner.rowSpan;
                cell.column = left;
                cell.columnSpan = right - left;
                if (leading) {
                    cell.frame.sides &= ~ReportFrame::Right;
                    owner.frame.sides &= ~ReportFrame::Left;
                    owner.column = right;
                } else {
                    cell.frame.sides &= ~ReportFrame::Left;
                    owner.frame.sides &= ~ReportFrame::Right;
                }
                owner.columnSpan = ownerEnd - owner.column - (trailing ? right - left : 0);
                const int id = int(result.cells.size());
                for (int r = top; r < bottom; ++r)
                    for (int c = left; c < right; ++c)
                        result.owner[at(r, c)] = id;
                result.cells.push_back(std::move(cell));
                continue;
            }
            // Otherwise the text goes to the cell there.
            if (!owner.hasContent()) {
                owner.text = cell.text;
                owner.picture = cell.picture;
                owner.font = cell.font;
                owner.hAlign = cell.hAlign;
                owner.vAlign = cell.vAlign;
                if (!owner.fill.isValid())
                    owner.fill = cell.fill;
            } else if (!cell.text.isEmpty()) {
                owner.text += (owner.text.isEmpty() ? QString() : QStringLiteral("\n")) + cell.text;
            }
            continue;
        }
        // The free places from the corner: along the top row, then down.
        int last = left + 1;
        while (last < right && isFree(top, last))
            ++last;
        int lastRow = top + 1;
        while (lastRow < bottom) {
            bool free = true;
            for (int c = left; c < last && free; ++c)
                free = isFree(lastRow, c);
            if (!free)
                break;
            ++lastRow;
        }
        cell.row = top;
        cell.column = left;
        cell.rowSpan = lastRow - top;
        cell.columnSpan = last - left;
        const int id = int(result.cells.size());
        for (int r = top; r < lastRow; ++r)
            for (int c = left; c < last; ++c)
                result.owner[at(r, c)] = id;
        result.cells.push_back(std::move(cell));
    }

    // Backgrounds: behind cells without a fill of their own, and on free
    // places as blank cells, one per run of a colour along a row.
    for (GridCell &cell : result.cells)
        if (!cell.fill.isValid())
            cell.fill = background[at(cell.row, cell.column)];
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns;) {
            const QColor fill = background[at(r, c)];
            if (!isFree(r, c) || !fill.isValid()) {
                ++c;
                continue;
            }
            GridCell blank;
            blank.row = r;
            blank.column = c;
            blank.fill = fill;
            const int id = int(result.cells.size());
            while (c < columns && isFree(r, c) && background[at(r, c)] == fill) {
                result.owner[at(r, c)] = id;
                ++c;
            }
            blank.columnSpan = c - blank.column;
            result.cells.push_back(std::move(blank));
        }

    // By row, then column; the places point at the sorted cells.
    std::vector<int> order(result.cells.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const GridCell &x = result.cells[std::size_t(a)];
        const GridCell &y = result.cells[std::size_t(b)];
        return x.row != y.row ? x.row < y.row : x.column < y.column;
    });
    std::vector<int> newIndex(order.size());
    std::vector<GridCell> sorted;
    sorted.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        newIndex[std::size_t(order[i])] = int(i);
        sorted.push_back(std::move(result.cells[std::size_t(order[i])]));
    }
    result.cells = std::move(sorted);
    for (int &owner : result.owner)
        if (owner >= 0)
            owner = newIndex[std::size_t(owner)];
    return result;
}
