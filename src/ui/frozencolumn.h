#pragma once

#include <QObject>
#include <QPointer>

class QHeaderView;
class QTableView;

// Keeps a table view's first data column in place while the view scrolls
// sideways. An overlay view over the same model, delegate and selection shows
// that column at the view's left edge whenever the view is scrolled away from
// it; unscrolled, the overlay is hidden and the view's own column is used.
// Clicking the overlay chooses the row as the view would; the keyboard stays
// in the view, which keeps its current cell clear of the overlay
// (keepClearOfOverlay after every scroll to a cell).
class FrozenColumn : public QObject
{
    Q_OBJECT

public:
    // The overlay takes `header` as its header (so its titles look like the
    // view's own) and becomes a child of the view.
    FrozenColumn(QTableView *view, QHeaderView *header);

    QTableView *overlay() const { return m_overlay; }
    // The view's column the overlay shows: the first one on view.
    int column() const;
    // Width of the overlay while it is shown, else 0.
    int coveredWidth() const;

    // Follows a new model or selection model of the view.
    void followModel();
    // Scrolls the view so that a cell right of the frozen column is not
    // under the overlay.
    void keepClearOfOverlay(int logicalColumn);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();
    void place();

    QTableView *m_view;
    QPointer<QTableView> m_overlay;
};
