#pragma once

#include "serverreconnect.h"

#include <QObject>
#include <QString>

#include <functional>

class CatalogueError;
class Dialogs;
class TDBModule;

// The window's connection to a catalogue server, lost and made again. When a
// read or an edit fails because the connection broke (the server restarted,
// the network went away), the action that met it waits for the server (the
// window's wait, with "Отмена") and, once the server answers, reconnects and
// goes on. An edit that could not be stored stays in its grid, unsaved,
// until the operator reconnects ("Подключиться снова") or discards it. A
// catalogue file never loses its connection: nothing here happens for one.
class ConnectionController : public QObject
{
    Q_OBJECT

public:
    // How the wait for the server ended: it answered, it refused or did not
    // answer in time (failure says why), or the operator stopped waiting.
    enum class Wait { Answered, Failed, Cancelled };
    // Waits for the server at the address (without a password), the event
    // loop running; the window shows its wait window. failure gets the reason
    // of a Failed wait.
    using WaitForServer = std::function<Wait(const QString &address, QString &failure)>;

    // Every result set of the module asks this controller about a failed
    // read or post.
    ConnectionController(TDBModule &module, Dialogs &dialogs, QObject *parent = nullptr);

    // Without one, the server is taken to answer at once (tests of the core).
    void setWaitForServer(WaitForServer wait) { m_wait = std::move(wait); }

    // True for a catalogue on a server.
    bool isServer() const;
    // True from a failure that found the connection broken until it is made
    // again.
    bool isLost() const { return m_lost; }
    // True while an edit not stored is kept in a grid.
    bool hasUnsavedEdits() const;

    // After a failed read or change: NotLost when the connection works (the
    // failure is the action's own); otherwise waits for the server and
    // reconnects (Reconnected: the action may be tried again), or leaves the
    // connection lost (StillLost), saying why once when the server did not
    // answer. One action waits once: a second failure before the event loop
    // has run again is StillLost without another wait.
    ServerReconnect::Outcome recover(const CatalogueError &error);

    // "Подключиться снова": waits for the server, reconnects, stores the
    // edits kept in the grids and reads again the tables a failed read left
    // empty. False (the reason shown) when the server did not answer; the
    // operator's "Отмена" is no error.
    bool reconnect();
    // Drops the edits kept in the grids: the rows show their stored values.
    void discardUnsavedEdits();
    // Looks whether the connection broke, without waiting (the status bar
    // after its own read failed).
    void notice();

    // The text of the last failed wait or reconnect (empty when none).
    QString lastFailure() const { return m_failure; }

signals:
    // The connection was found lost, or made again, or the kept edits changed.
    void stateChanged();
    // The connection was made again.
    void reconnected();

private:
    bool reconnectNow();
    void setLost(bool lost);

    TDBModule &m_module;
    Dialogs &m_dialogs;
    WaitForServer m_wait;
    QString m_failure;
    bool m_lost = false;
    bool m_waiting = false;
    bool m_waitedThisAction = false;
};
