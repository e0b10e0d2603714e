#include "pagekeys.h"

#include <QAction>
#include <QKeySequence>
#include <QTabWidget>
#include <QWidget>

namespace {

// The first control of a page that takes the focus from the keyboard.
QWidget *firstFocusable(QWidget *page)
{
    if (page->focusPolicy() & Qt::TabFocus)
        return page;
    for (QWidget *child : page->findChildren<QWidget *>())
        if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(page) && child->isEnabled())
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
            if (QWidget *target = firstFocusable(m_pages->widget(page)))
                target->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}
