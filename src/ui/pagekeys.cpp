#include "pagekeys.h"

#include <QAbstractItemView>
#include <QAction>
#include <QKeySequence>
#include <QTabWidget>
#include <QWidget>

namespace {

bool takesKeyboardFocus(const QWidget *widget, const QWidget *page)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(page)
           && widget->isEnabled();
}

// Where the keyboard goes on a page: its main grid (the first item view on it),
// so the arrow keys move through its rows and Ctrl+Ins adds one, or else the
// page's first control that takes the focus. The memo beside a grid is made
// before the grid, so "first in creation order" would land in the memo.
QWidget *pageFocusTarget(QWidget *page)
{
    if (auto *view = qobject_cast<QAbstractItemView *>(page))
        return view;
    for (auto *view : page->findChildren<QAbstractItemView *>())
        if (takesKeyboardFocus(view, page))
            return view;
    if (page->focusPolicy() & Qt::TabFocus)
        return page;
    for (QWidget *child : page->findChildren<QWidget *>())
        if (takesKeyboardFocus(child, page))
            return child;
    return nullptr;
}

} // namespace

PageKeys::PageKeys(QTabWidget *pages, QWidget *window)
    : QObject(window)
    , m_pages(pages)
{
    auto addKeys = [this, window](const char *name, const QList<QKeySequence> &keys, int step) {
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        // Window-wide: a grid or an editor with the focus does not keep these keys.
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, step] { this->step(step); });
        window->addAction(action);
    };
    addKeys("NextPageKeys",
            {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, 1);
    addKeys("PreviousPageKeys",
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
             QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
            -1);
}

void PageKeys::step(int step)
{
    const int count = m_pages->count();
    int page = m_pages->currentIndex();
    for (int tried = 0; tried < count; ++tried) {
        page = (page + step + count) % count;
        if (m_pages->isTabVisible(page) && m_pages->isTabEnabled(page)) {
            m_pages->setCurrentIndex(page);
            if (QWidget *target = pageFocusTarget(m_pages->widget(page))) {
                target->setFocus(Qt::TabFocusReason);
                // The current row in sight, so the keys that follow act where the eye is.
                if (auto *view = qobject_cast<QAbstractItemView *>(target))
                    if (view->currentIndex().isValid())
                        view->scrollTo(view->currentIndex());
            }
            return;
        }
    }
}
