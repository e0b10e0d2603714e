#pragma once

#include <QObject>
#include <functional>

class QAbstractItemView;

// Enter or Return on a view's current row runs the view's row action, the
// same one a double click runs, so a row is chosen from the keyboard too.
// Only while the view itself has the focus (an open cell editor keeps its Enter).
class EnterKeyAction : public QObject
{
    Q_OBJECT
public:
    EnterKeyAction(QAbstractItemView *view, std::function<void()> action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractItemView *m_view;
    std::function<void()> m_action;
};
