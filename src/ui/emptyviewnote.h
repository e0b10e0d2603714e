#pragma once

#include <QObject>
#include <QString>

class QAbstractItemView;
class QLabel;

// A note in the middle of a view whose model has no rows ("Подходящих сортов
// нет" on the result page), so an empty answer is said, not left blank.
// It follows the model the view has when the note is made; the views it
// serves keep their model for good.
class EmptyViewNote : public QObject
{
    Q_OBJECT
public:
    EmptyViewNote(QAbstractItemView *view, const QString &text);

    QLabel *label() const { return m_label; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    QAbstractItemView *m_view;
    QLabel *m_label;
};
