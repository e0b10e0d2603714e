#pragma once

#include <QObject>

class QWidget;

// Tells once when a widget has painted for the first time: the moment the
// program is on screen, which the start-up benchmark measures.
class FirstPaintWatcher : public QObject
{
    Q_OBJECT

public:
    explicit FirstPaintWatcher(QWidget &widget);

signals:
    void painted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_done = false;
};
