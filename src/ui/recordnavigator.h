#pragma once

#include <QObject>

class Dialogs;
class QAction;
class TResultSet;

// The record navigator of the tool bar: first, previous, next and last record
// of the table it is bound to (its data source). A button is off where it
// cannot move, and all are off without a data source.
class RecordNavigator : public QObject
{
    Q_OBJECT

public:
    RecordNavigator(Dialogs &dialogs, QObject *parent = nullptr);

    void setDataSource(TResultSet *set);
    TResultSet *dataSource() const { return m_set; }

    QAction *firstAction() const { return m_first; }
    QAction *priorAction() const { return m_prior; }
    QAction *nextAction() const { return m_next; }
    QAction *lastAction() const { return m_last; }

    // Re-reads where the table stands.
    void updateButtons();

private:
    void move(bool (TResultSet::*step)());

    Dialogs &m_dialogs;
    TResultSet *m_set = nullptr; // the tables outlive the window
    QAction *m_first;
    QAction *m_prior;
    QAction *m_next;
    QAction *m_last;
};
