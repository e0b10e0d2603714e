/*
 * Prepares a report template into pages, running it twice. The first pass has no sink and only
 * counts pages, so the second pass, which hands each page to the sink, can resolve the total page
 * count. Inside a pass, walk moves each dataset's cursor over its row range and prints bands.
 * printBand lays a band out with layBand, and place fits it on the page, splitting or moving it.
 * output turns laid cells into page items. newPage and finishPage share the running page, the
 * vertical position m_y, the page count and the expression state.
 */
#include "reportengine.h"

#include "reportdataset.h"
#include "reportfonts.h"
#include "reporttemplate.h"

#include <algorithm>

namespace {

// Registers every dataset reachable from a band under its alias, so expressions can read its
// fields. An alias already present is replaced by the later dataset.
void collectDatasets(ReportBand *band, QHash<QString, ReportDataset *> &datasets)
{
    if (!band)
        return;
    if (band->dataset)
        datasets.insert(band->dataset->alias(), band->dataset);
    collectDatasets(band->header.get(), datasets);
    collectDatasets(band->footer.get(), datasets);
    for (const auto &detail : band->details)
        collectDatasets(detail.get(), datasets);
}

} // namespace

PreparedReport ReportEngine::prepare(ReportTemplate &report, const QDateTime &preparedAt)
{
    PreparedReport result;
    prepare(
        report, [&result](PreparedPage &&page) { result.pages.push_back(std::move(page)); },
        preparedAt);
    return result;
}

int ReportEngine::prepare(ReportTemplate &report, const PageSink &sink, const QDateTime &preparedAt)
{
    ReportFonts::require(report.fontFamilies());

    m_report = &report;
    // Resets the expression state, so nothing from an earlier report carries over.
    m_expressions = ReportExpressions();
    m_expressions.variables = &report.variables;
    m_expressions.preparedAt = preparedAt;
    for (ReportDataset *dataset : report.datasets)
        m_expressions.datasets.insert(dataset->alias(), dataset);
    collectDatasets(report.title.get(), m_expressions.datasets);
    collectDatasets(report.pageFooter.get(), m_expressions.datasets);
    for (const auto &band : report.bands)
        collectDatasets(band.get(), m_expressions.datasets);

    // A range that begins at the current row begins at the row that was
    // current when preparing began, in both passes.
    m_startRows.clear();
    // The walks move cursors, so the start rows are recorded before either pass. Without this, the
    // second pass would start from wherever the first pass left each cursor.
    for (ReportDataset *dataset : std::as_const(m_expressions.datasets))
        m_startRows.insert(dataset, dataset->currentRow());

    // Clears the report pointer, sink and page when prepare exits by any path, so no pointer into
    // the template outlives the call.
    struct Finish {
        ReportEngine &engine;
        ~Finish()
        {
            engine.m_report = nullptr;
            engine.m_sink = nullptr;
            engine.m_page = PreparedPage();
        }
    } finish{*this};
    // In the counting pass the null sink makes finishPage drop every page; only the page count is
    // kept and passed on as totalPages.
    runPass(report, 0, nullptr);
    const int pages = m_pages;
    runPass(report, pages, &sink);
    return m_pages;
}

void ReportEngine::runPass(ReportTemplate &report, int totalPages, const PageSink *sink)
{
    m_sink = sink;
    m_pages = 0;
    m_expressions.totalPages = totalPages;
    newPage();
    if (report.title) {
        m_expressions.line = 1;
        printBand(*report.title);
    }
    m_bodyTop = m_y;
    for (const auto &band : report.bands)
        walk(*band);
    finishPage();
}

void ReportEngine::walk(ReportBand &band)
{
    ReportDataset *dataset = band.dataset;
    if (!dataset) {
        m_expressions.line = 1;
        printBand(band);
        for (const auto &detail : band.details)
            walk(*detail);
        return;
    }
    int first = 0;
    int last = -1;
    // A dataset missing from the recorded start rows uses its current row. An empty range skips
    // the band, its details and its footer.
    if (!dataset->rangeRows(m_startRows.value(dataset, dataset->currentRow()), first, last))
        return;
    for (int row = first; row <= last; ++row) {
        // Moves the cursor only when needed, so datasets whose move has side effects are not moved
        // onto the row they already hold.
        if (dataset->currentRow() != row)
            dataset->moveTo(row);
        // The handler runs after the move and before printing, so it can prepare whatever the
        // row's bands show.
        const std::function<void()> &handler = row == first ? dataset->OnFirst : dataset->OnNext;
        if (handler)
            handler();
        // The line number is 1-based within the walk: rows 3 to 5 give 1, 2 and 3.
        m_expressions.line = row - first + 1;
        if (row > first && band.startNewPageAfterFirst) {
            finishPage();
            newPage();
        }
        // The header is measured together with the first row and moves to a new page with it,
        // unless the page is still empty.
        if (row == first && band.header) {
            // The header stays with the list's first row.
            const LaidBand header = layBand(*band.header);
            const LaidBand firstRow = layBand(band);
            if (header.height + firstRow.height > spaceLeft() && !pageEmpty()) {
                finishPage();
                newPage();
            }
            printBand(*band.header);
        }
        printBand(band);
        for (const auto &detail : band.details)
            walk(*detail);
    }
    // The footer prints once, after the last row.
    if (band.footer)
        printBand(*band.footer);
}

// The band's height starts at its designed height and grows to the lowest cell bottom. Text cells
// are evaluated unless literal and are broken into lines at the cell's width.
ReportEngine::LaidBand ReportEngine::layBand(const ReportBand &band)
{
    LaidBand laid;
    laid.height = band.height;
    laid.cells.reserve(band.cells.size());
    for (const ReportCell &cell : band.cells) {
        LaidCell lc;
        lc.cell = &cell;
        lc.rect = cell.rect;
        if (cell.kind == ReportCell::Kind::Text) {
            lc.text = cell.literal ? cell.text : m_expressions.evaluate(cell.text, cell.format);
            // A text typed with a closing line break does not print an empty
            // line after it.
            if (cell.literal && lc.text.endsWith(QLatin1Char('\n'))) {
                lc.text.chop(1);
                if (lc.text.endsWith(QLatin1Char('\r')))
                    lc.text.chop(1);
            }
            if (cell.widthFollowsText)
                lc.rect.setWidth(m_layouter.textWidth(lc.text, cell.style.font)
                                 + 2 * cell.style.gapX);
            lc.block = &m_layouter.layout(lc.text, cell.style, lc.rect.width());
            // Growth never shrinks a cell below its designed height.
            if (cell.grow)
                lc.rect.setHeight(std::max(cell.rect.height(), lc.block->height(cell.style)));
        }
        laid.height = std::max(laid.height, lc.rect.bottom());
        laid.cells.push_back(lc);
    }
    // Runs as a second loop because the band's final height is known only after every cell has
    // been laid.
    for (LaidCell &lc : laid.cells)
        if (lc.cell->growToBand)
            lc.rect.setBottom(laid.height);
    return laid;
}

void ReportEngine::printBand(const ReportBand &band)
{
    LaidBand laid = layBand(band);
    place(laid, band.allowSplit);
}

void ReportEngine::place(LaidBand &laid, bool allowSplit)
{
    // Repeats until the rest of the band fits in the space left, with a 0.001 tolerance for
    // rounding.
    while (laid.height > spaceLeft() + 0.001) {
        // A band of text taller than a whole page is split even where the
        // layout does not allow it: cutting it would lose the rest of a text.
        const bool allText =
            std::all_of(laid.cells.begin(), laid.cells.end(),
                        [](const LaidCell &c) { return c.cell->kind == ReportCell::Kind::Text; });
        const bool splittable = allText && (allowSplit || pageEmpty());
        if (!splittable) {
            // A band that cannot be split and is already on an empty page leaves the loop and
            // prints past the limit.
            if (pageEmpty())
                break; // taller than a page: it prints cut at the page's end
            finishPage();
            newPage();
            continue;
        }
        // The lines that fit stay here; the rest of the band goes on.
        const double space = spaceLeft();
        LaidBand rest;
        bool anyFits = false;
        bool anyLeft = false;
        std::vector<int> fits(laid.cells.size(), 0);
        for (std::size_t i = 0; i < laid.cells.size(); ++i) {
            const LaidCell &lc = laid.cells[i];
            const CellStyle &style = lc.cell->style;
            const int lines = int(lc.block->lines.size()) - lc.firstLine;
            int fit = 0;
            // n lines fit when top + gapY + n*lineHeight - lineSpacing + gapY <= space. With top
            // 0, gapY 2, lineHeight 12, lineSpacing 2 and space 40: n=3 gives 38, which fits, and
            // n=4 gives 50, which does not, so fit is 3.
            while (fit < lines
                   && lc.rect.top() + style.gapY + (fit + 1) * lc.block->lineHeight
                              - style.lineSpacing + style.gapY
                          <= space + 0.001)
                ++fit;
            fits[i] = fit;
            anyFits = anyFits || fit > 0;
            anyLeft = anyLeft || fit < lines;
        }
        // When no cell can place a line here, or every cell fits whole, splitting gains nothing,
        // so the band moves to a new page instead.
        if (!anyFits || !anyLeft) {
            if (pageEmpty())
                break;
            finishPage();
            newPage();
            continue;
        }
        LaidBand here = laid;
        for (std::size_t i = 0; i < laid.cells.size(); ++i) {
            LaidCell &lc = here.cells[i];
            lc.rect.setBottom(std::min(lc.rect.bottom(), space));
            LaidCell next = laid.cells[i];
            next.firstLine += fits[i];
            // The continuation's height holds the lines left plus both gaps. For example, 10 lines
            // at 12 with spacing 2 and gapY 2 give 120 - 2 + 4 = 122. Each continuation cell
            // starts at top 0 of the new page.
            const double remaining =
                (int(next.block->lines.size()) - next.firstLine) * next.block->lineHeight
                - next.cell->style.lineSpacing + 2 * next.cell->style.gapY;
            next.rect = QRectF(next.rect.left(), 0, next.rect.width(), std::max(0.0, remaining));
            rest.cells.push_back(next);
            rest.height = std::max(rest.height, next.rect.bottom());
        }
        // The piece printed here fills the page to the limit, and each cell is cut after its last
        // whole line.
        here.height = space;
        // Lines beyond each piece's share are not printed here.
        for (std::size_t i = 0; i < here.cells.size(); ++i)
            here.cells[i].rect.setBottom(std::min(
                here.cells[i].rect.bottom(),
                here.cells[i].rect.top() + here.cells[i].cell->style.gapY
                    + fits[i] * here.cells[i].block->lineHeight
                    - here.cells[i].cell->style.lineSpacing + here.cells[i].cell->style.gapY));
        output(here, m_y, space);
        finishPage();
        newPage();
        laid = std::move(rest);
    }
    // The band, or its final piece, is output and the position moves below it.
    output(laid, m_y, laid.height);
    m_y += laid.height;
}

void ReportEngine::output(const LaidBand &laid, double top, double height)
{
    Q_UNUSED(height);
    PreparedPage &page = m_page;
    // Cells have coordinates relative to their band, so the left margin and the band's top move
    // them onto the page.
    const double left = m_report->margins.left();
    for (const LaidCell &lc : laid.cells) {
        const ReportCell &cell = *lc.cell;
        PreparedItem item;
        item.name = cell.name;
        item.rect = lc.rect.translated(left, top);
        switch (cell.kind) {
        case ReportCell::Kind::Text: {
            item.kind = PreparedItem::Kind::Text;
            item.fill = cell.style.fill;
            item.frame = cell.style.frame;
            item.text = lc.text;
            item.font = cell.style.font;
            item.hAlign = cell.style.hAlign;
            item.vAlign = cell.style.vAlign;
            // Only whole lines that fit the cell print.
            const double lineRoom = lc.rect.height() - 2 * cell.style.gapY + cell.style.lineSpacing;
            const int available = int(lc.block->lines.size()) - lc.firstLine;
            int count = std::max(1, int((lineRoom + 0.01) / lc.block->lineHeight));
            count = std::min(count, available);
            item.lines = TextLayouter::place(*lc.block, cell.style, item.rect, lc.firstLine, count);
            break;
        }
        case ReportCell::Kind::Gradient:
            item.kind = PreparedItem::Kind::Gradient;
            item.topColor = cell.topColor;
            item.bottomColor = cell.bottomColor;
            break;
        case ReportCell::Kind::Picture:
            item.kind = PreparedItem::Kind::Picture;
            item.fill = cell.style.fill;
            item.frame = cell.style.frame;
            item.picture = cell.picture;
            break;
        }
        page.items.push_back(std::move(item));
    }
}

void ReportEngine::newPage()
{
    // The page number grows by one per page in each pass. The progress callback sees a total of 0
    // during the counting pass.
    m_page = PreparedPage();
    m_page.size = m_report->pageSize;
    m_expressions.page = ++m_pages;
    if (m_progress)
        m_progress(m_pages, m_expressions.totalPages);
    m_y = m_report->margins.top();
    m_bodyTop = m_y;
    // m_limit is the bottom of the body, above the bottom margin and the page footer's designed
    // height.
    m_limit = m_report->pageSize.height() - m_report->margins.bottom()
              - (m_report->pageFooter ? m_report->pageFooter->height : 0.0);
}

void ReportEngine::finishPage()
{
    // The page footer is laid at the foot of the page whatever m_y is, and its items are marked so
    // they can be told apart.
    if (m_report->pageFooter) {
        m_expressions.line = 1;
        const LaidBand footer = layBand(*m_report->pageFooter);
        const std::size_t first = m_page.items.size();
        output(footer, m_report->pageSize.height() - m_report->margins.bottom() - footer.height,
               footer.height);
        for (std::size_t i = first; i < m_page.items.size(); ++i)
            m_page.items[i].pageFooter = true;
    }
    // The counting pass keeps no page.
    if (m_sink)
        (*m_sink)(std::move(m_page));
    m_page = PreparedPage();
}
