/*
 * A QTableView for the catalogue tables that shows a CatalogueGridModel through a DetachableModel
 * wrapper, and passes detach() and attach() on to that wrapper. It keeps the view's current row
 * and the result set's current row in step in both directions, with m_syncing stopping each
 * direction from echoing the other. Column widths come from per-column weights: fixed columns use
 * their weight as pixels, and stretch columns share what is left of the viewport. Widths are
 * refitted on viewport resize, on model reset and when the user drags a section. Key handling adds
 * find, copy, paste, cut and an Enter that moves to the next visible cell.
 */
#include "cataloguegrid.h"

#include "cataloguegridmodel.h"
#include "catalogueitemdelegate.h"
#include "frozencolumn.h"
#include "tresultset.h"
#include "twolineheader.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

CatalogueGrid::CatalogueGrid(QWidget *parent)
    : QTableView(parent)
{
    setHorizontalHeader(new TwoLineHeader(this));
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setMinimumSectionSize(16);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height derived from the font, and the vertical header is at least as wide
    // as the arrow glyph plus a margin.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("▶")) + 8);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setWordWrap(false);
    setTabKeyNavigation(true);
    // The frozen column gets its own two-line header so its heading matches the main one.
    m_frozen = new FrozenColumn(this, new TwoLineHeader);

    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            &CatalogueGrid::userResizedSection);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // Focus going to another window (a message box) or to nothing (the
        // program lost the focus) is no exit from the grid.
        const auto inside = [this](QWidget *w) { return w == this || isAncestorOf(w); };
        if (old && now && inside(old) && !inside(now) && now->window() == window())
            emit exited();
    });
}

// Any earlier wrapper is deleted and a new one is built around the model; the setModel override
// then wires the signals and fits the columns.
void CatalogueGrid::setGridModel(CatalogueGridModel *model, CatalogueItemDelegate *delegate)
{
    m_gridModel = model;
    setItemDelegate(delegate);
    delete m_viewModel;
    m_viewModel = new DetachableModel(model, this);
    setModel(m_viewModel);
}

void CatalogueGrid::detach()
{
    if (m_viewModel)
        m_viewModel->detach();
}

void CatalogueGrid::attach()
{
    if (!m_viewModel)
        return;
    m_viewModel->attach();
    showCurrentRow();
}

bool CatalogueGrid::isAttached() const
{
    // A model set directly with setModel instead of the wrapper also counts as not attached.
    return m_viewModel && model() == m_viewModel && m_viewModel->isAttached();
}

bool CatalogueGrid::showsGridModel() const
{
    return m_gridModel && isAttached();
}

void CatalogueGrid::setModel(QAbstractItemModel *model)
{
    // Every new model brings a new selection model; the old one would stay
    // behind until the grid goes (one per model the grid is given otherwise).
    QItemSelectionModel *old = selectionModel();
    QTableView::setModel(model);
    // Only a selection model owned by this grid is deleted, and only after the swap, since the old
    // one may still be in use.
    if (old && old != selectionModel() && old->parent() == this)
        old->deleteLater();
    // The frozen column follows before the early return, so a null model is passed on to it too.
    m_frozen->followModel();
    if (!model)
        return;
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CatalogueGrid::followCurrentIndex);
    if (m_gridModel) {
        const TResultSet &set = m_gridModel->resultSet();
        // UniqueConnection matters because setModel runs again for every new wrapper; without it
        // showCurrentRow would be connected once per call.
        connect(m_gridModel, &ResultSetTableModel::currentRowChanged, this,
                &CatalogueGrid::showCurrentRow, Qt::UniqueConnection);
        connect(&set, &TResultSet::afterScroll, this, &CatalogueGrid::showCurrentRow,
                Qt::UniqueConnection);
    }
    connect(model, &QAbstractItemModel::modelReset, this, &CatalogueGrid::applyColumns,
            Qt::UniqueConnection);
    applyColumns();
}

void CatalogueGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // After scrolling, the frozen overlay is kept from covering the target column.
    QTableView::scrollTo(index, hint);
    if (index.isValid())
        m_frozen->keepClearOfOverlay(index.column());
}

void CatalogueGrid::setColumnsMovable(bool movable)
{
    horizontalHeader()->setSectionsMovable(movable);
    // Movable columns are also resizable; fixed ones cannot be dragged wider.
    horizontalHeader()->setSectionResizeMode(movable ? QHeaderView::Interactive
                                                     : QHeaderView::Fixed);
}

void CatalogueGrid::setBoldTitles(bool bold)
{
    QFont font = horizontalHeader()->font();
    font.setBold(bold);
    horizontalHeader()->setFont(font);
}

void CatalogueGrid::applyColumns()
{
    if (!showsGridModel())
        return;
    // Weights go back to the design widths only when the column count differs, so widths the user
    // dragged survive resets of the same table.
    if (m_weights.size() != m_gridModel->columnCount()) {
        m_weights.clear();
        for (const GridColumn &column : m_gridModel->gridColumns())
            m_weights.append(column.width);
    }
    fitColumns();
    showCurrentRow();
}

// m_fitting blocks re-entry, because setColumnWidth emits sectionResized into userResizedSection.
// Example: 500 pixels left over for stretch weights 189 and 262 gives the first column 189*500/451
// = 209, and the last column takes the 291 that remain, so rounding never leaves a gap.
void CatalogueGrid::fitColumns()
{
    if (!showsGridModel() || m_fitting)
        return;
    m_fitting = true;
    int fixedWidth = 0;
    int stretchWeight = 0;
    for (int logical = 0; logical < m_weights.size(); ++logical) {
        const GridColumn *column = m_gridModel->gridColumn(logical);
        // Columns with weight 0 are left at whatever width they have.
        if (!column || m_weights[logical] == 0)
            continue;
        if (column->fixed)
            fixedWidth += m_weights[logical];
        else
            stretchWeight += m_weights[logical];
    }
    int rest = viewport()->width() - fixedWidth;
    for (int logical = 0; logical < m_weights.size(); ++logical) {
        const GridColumn *column = m_gridModel->gridColumn(logical);
        if (!column || m_weights[logical] == 0)
            continue;
        int width = m_weights[logical];
        if (!column->fixed && stretchWeight > 0) {
            // Each stretch column is at least 40 pixels wide, even when the fixed columns fill the
            // viewport.
            width = qMax(m_weights[logical] * qMax(rest, 0) / stretchWeight, 40);
            rest -= width;
            stretchWeight -= m_weights[logical];
        }
        setColumnWidth(logical, width);
    }
    m_fitting = false;
}

// A dragged fixed column keeps the new width as its weight. A dragged stretch column has its
// pixels converted to weight units in proportion to the current stretch widths. Example: widths
// 209 and 291 with weights totalling 451, dragging the first to 250 gives 250*451/500 = 225.
void CatalogueGrid::userResizedSection(int logicalIndex, int, int newSize)
{
    // A width the user drags becomes the column's claim; the others adjust.
    if (m_fitting || logicalIndex >= m_weights.size() || m_weights[logicalIndex] == 0)
        return;
    const GridColumn *column = m_gridModel ? m_gridModel->gridColumn(logicalIndex) : nullptr;
    if (!column)
        return;
    if (column->fixed) {
        m_weights[logicalIndex] = newSize;
    } else {
        int stretched = 0;
        int weights = 0;
        for (int logical = 0; logical < m_weights.size(); ++logical) {
            const GridColumn *c = m_gridModel->gridColumn(logical);
            if (c && !c->fixed && m_weights[logical] > 0) {
                stretched += columnWidth(logical);
                weights += m_weights[logical];
            }
        }
        if (stretched > 0)
            m_weights[logicalIndex] = qMax(1, newSize * weights / stretched);
    }
    fitColumns();
}

bool CatalogueGrid::viewportEvent(QEvent *event)
{
    // The viewport also narrows when the vertical scroll bar appears.
    const bool result = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        fitColumns();
    return result;
}

// The view's current index moves to the set's current row, keeping the current column or else
// taking the first visual column; m_syncing stops followCurrentIndex from sending the move back to
// the set.
void CatalogueGrid::showCurrentRow()
{
    // A table walked with its controls suspended is shown where the walk
    // ends, when they are resumed (the model is then reset).
    if (!showsGridModel() || m_syncing || m_gridModel->resultSet().controlsDisabled())
        return;
    const int row = m_gridModel->currentRow();
    const QModelIndex current = currentIndex();
    if (row < 0 || row >= m_gridModel->rowCount())
        return;
    if (current.isValid() && current.row() == row)
        return;
    int column = current.isValid() ? current.column() : -1;
    if (column < 0)
        column = horizontalHeader()->logicalIndex(0);
    m_syncing = true;
    setCurrentIndex(model()->index(row, column));
    m_syncing = false;
}

void CatalogueGrid::followCurrentIndex(const QModelIndex &current, const QModelIndex &previous)
{
    // Moves within one row never touch the result set.
    if (m_syncing || !m_gridModel || !current.isValid())
        return;
    if (previous.isValid() && previous.row() == current.row())
        return;
    if (m_gridModel->currentRow() != current.row()) {
        m_syncing = true;
        m_gridModel->setCurrentRow(current.row());
        m_syncing = false;
    }
    // A move the set refused (a pending edit it could not store) puts the grid
    // back on the set's row.
    if (m_gridModel->currentRow() != current.row())
        QMetaObject::invokeMethod(this, &CatalogueGrid::showCurrentRow, Qt::QueuedConnection);
}

// Searches the current column from the row after the current one, wrapping around and ending on
// the current row itself. Example: 5 rows with row 3 current visits 4, 0, 1, 2, 3. The result is
// false when the grid could not move to the match.
bool CatalogueGrid::findNext(const QString &text)
{
    if (!model() || text.isEmpty())
        return false;
    const QModelIndex current = currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    const int rows = model()->rowCount();
    const int start = current.isValid() ? current.row() : -1;
    for (int step = 1; step <= rows; ++step) {
        const int row = (start + step) % rows;
        const QModelIndex cell = model()->index(row, column);
        if (cell.data().toString().contains(text, Qt::CaseInsensitive)) {
            setCurrentIndex(cell);
            return currentIndex() == cell;
        }
    }
    return false;
}

void CatalogueGrid::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (event == QKeySequence::Find) {
        emit findRequested();
        return;
    }
    if (event == QKeySequence::Copy && current.isValid()) {
        QGuiApplication::clipboard()->setText(current.data().toString());
        return;
    }
    // Paste and cut apply only to editable text cells; check-box cells are left out.
    const bool textCell = current.isValid() && (current.flags() & Qt::ItemIsEditable)
                          && !(current.flags() & Qt::ItemIsUserCheckable);
    if (event == QKeySequence::Paste && textCell) {
        model()->setData(current, QGuiApplication::clipboard()->text(), Qt::EditRole);
        return;
    }
    if (event == QKeySequence::Cut && m_cutAllowed && textCell) {
        QGuiApplication::clipboard()->setText(current.data().toString());
        model()->setData(current, QString(), Qt::EditRole);
        return;
    }
    // Return and Enter are handled before the base class and always go through pressEnter.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        pressEnter();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Writes the open editor's value to the model and closes it without moving on.
void CatalogueGrid::commitOpenEditor()
{
    if (state() != EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void CatalogueGrid::keyboardSearch(const QString &search)
{
    // Instead of jumping to a row matching the typed text, typing non-blank text over a cell emits
    // typingRefused with that cell.
    if (!search.trimmed().isEmpty() && currentIndex().isValid())
        emit typingRefused(currentIndex());
}

void CatalogueGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The editor is closed with NoHint so the base class does its own move first, then pressEnter
    // moves to the next cell.
    if (hint == QAbstractItemDelegate::SubmitModelCache) {
        // Enter in the editor: the cell has been stored.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        pressEnter();
        return;
    }
    QTableView::closeEditor(editor, hint);
}

void CatalogueGrid::pressEnter()
{
    emit enterPressed();
    moveToNextCell();
}

// Steps through columns in visual order and skips hidden ones; after the last column it goes to
// the first visual column of the next row, and on the last row it stays put.
void CatalogueGrid::moveToNextCell()
{
    if (!model())
        return;
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    QHeaderView *header = horizontalHeader();
    for (int visual = header->visualIndex(current.column()) + 1; visual < header->count();
         ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!isColumnHidden(logical)) {
            setCurrentIndex(model()->index(current.row(), logical));
            return;
        }
    }
    // Past the last column: the first column of the next row.
    if (current.row() + 1 < model()->rowCount())
        setCurrentIndex(model()->index(current.row() + 1, header->logicalIndex(0)));
}
