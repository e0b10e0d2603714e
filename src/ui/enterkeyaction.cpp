#include "enterkeyaction.h"

#include <QAbstractItemView>
#include <QKeyEvent>

EnterKeyAction::EnterKeyAction(QAbstractItemView *view, std::function<void()> action)
    : QObject(view)
    , m_view(view)
    , m_action(std::move(action))
{
    view->installEventFilter(this);
}

bool EnterKeyAction::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        // Only the view's own key: an open cell editor has the focus and keeps its Enter.
        if (enter && plain && m_view->hasFocus() && m_view->currentIndex().isValid()) {
            m_action();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
