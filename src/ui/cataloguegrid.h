#pragma once

#include "cataloguegridmodel.h"
#include "detachablemodel.h"

#include <QPointer>
#include <QTableView>

class CatalogueItemDelegate;
class FrozenColumn;
class TResultSet;

// A data-aware grid over one catalogue table. The grid's current row and the
// result set's current row are one: moving in the grid moves the set (and so
// the selection chain), and a move of the set by code shows in the grid. The
// columns are those of the model's column list, in that order; fixed columns
// keep their designed width and the others share the rest of the width. Cells
// are edited in place; Enter stores the cell, asks the owner to store the row
// (enterPressed) and moves to the next cell. Rows are never inserted or
// deleted here.
class CatalogueGrid : public QTableView
{
    Q_OBJECT

public:
    explicit CatalogueGrid(QWidget *parent = nullptr);

    // The grid's columns and data; the model stays the caller's.
    void setGridModel(CatalogueGridModel *model, CatalogueItemDelegate *delegate);
    CatalogueGridModel *gridModel() const { return m_gridModel; }

    // Detaches the grid from its data (it shows its titles but no rows, and
    // follows no change) and attaches it again.
    void detach();
    void attach();
    bool isAttached() const;

    // Lets the user resize and move the columns.
    void setColumnsMovable(bool movable);
    // Ctrl+X empties the current cell after copying it (the types and grades grids).
    void setCutAllowed(bool allowed) { m_cutAllowed = allowed; }
    // Makes the next row after the current one (wrapping round) whose cell in
    // the current column holds text current; false when no row does.
    bool findNext(const QString &text);
    // Bold titles (the types grid).
    void setBoldTitles(bool bold);

    // Fits the columns to the grid's width.
    void fitColumns();

    void setModel(QAbstractItemModel *model) override;
    // Typing never searches: a catalogue grid's current row is what the
    // chart, the comparison and the commands act on, so letters typed on a
    // protected cell must not move it. The owner says why nothing happened.
    void keyboardSearch(const QString &search) override;
    // Keeps a cell right of the frozen first column clear of it.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    // The first data column, kept in place while the grid scrolls sideways.
    FrozenColumn *frozenColumn() const { return m_frozen; }

signals:
    // Enter was pressed in the grid (after the cell being edited was stored);
    // the grid moves to the next cell once the slots return.
    void enterPressed();
    // The focus left the grid and everything in it.
    void exited();
    // Ctrl+F: the owner asks what to find and calls findNext().
    void findRequested();
    // Text was typed on a cell that cannot be edited; nothing changed and the
    // current row stays (no jump to a row starting with the letters typed).
    void typingRefused(const QModelIndex &index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void applyColumns();
    void showCurrentRow();
    void followCurrentIndex(const QModelIndex &current, const QModelIndex &previous);
    void pressEnter();
    void moveToNextCell();
    void userResizedSection(int logicalIndex, int oldSize, int newSize);

    // Whether the view shows the grid model (attached, through m_viewModel).
    bool showsGridModel() const;

    QPointer<CatalogueGridModel> m_gridModel;
    DetachableModel *m_viewModel = nullptr; // what the view shows: the grid model, detachable
    QVector<int> m_weights; // by column of the model: the width it claims when stretched
    bool m_fitting = false;
    bool m_syncing = false;
    bool m_cutAllowed = false;
    FrozenColumn *m_frozen = nullptr;
};
