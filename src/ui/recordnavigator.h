#pragma once

#include "tdbmodule.h"

#include <QObject>

class Dialogs;
class QAction;

// The record navigator of the tool bar: first, previous, next and last record
// of the table it is bound to (its data source). A button is off where it
// cannot move, and all are off without a data source.
class RecordNavigator : public QObject
{
    Q_OBJECT

public:
    RecordNavigator(Dialogs &dialogs, QObject *parent = nullptr);

    // One of the module's page lists (none: every button off); the buttons
    // move it through the module's page operation.
    void setDataSource(TDBModule &module, const TResultSet *set);
    const TResultSet *dataSource() const { return m_set; }

    QAction *firstAction() const { return m_first; }
    QAction *priorAction() const { return m_prior; }
    QAction *nextAction() const { return m_next; }
    QAction *lastAction() const { return m_last; }

    // Re-reads where the table stands.
    void updateButtons();

    // While held, the buttons keep their look whatever the data source does;
    // released, they show where it then stands. For the short detach of an
    // identification run, during which the user's input waits: the buttons
    // would otherwise go off and on again and be drawn anew.
    void holdButtons();
    void releaseButtons();

private:
    void move(TDBModule::Step step);

    Dialogs &m_dialogs;
    TDBModule *m_module = nullptr;
    const TResultSet *m_set = nullptr; // the tables outlive the window
    bool m_held = false;
    QAction *m_first;
    QAction *m_prior;
    QAction *m_next;
    QAction *m_last;
};
