#include "connectioncontroller.h"

#include "catalogueerror.h"
#include "dialogs.h"
#include "serveraddress.h"
#include "tdbmodule.h"

#include <QScopeGuard>
#include <QTimer>

ConnectionController::ConnectionController(TDBModule &module, Dialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_module(module)
    , m_dialogs(dialogs)
{
    m_module.SetConnectionHandler([this](const CatalogueError &error) { return recover(error); });
}

bool ConnectionController::isServer() const
{
    return ServerAddress::isServer(m_module.databasePath());
}

bool ConnectionController::hasUnsavedEdits() const
{
    return m_lost && m_module.EditPending();
}

void ConnectionController::setLost(bool lost)
{
    m_lost = lost;
    emit stateChanged();
}

void ConnectionController::notice()
{
    if (!m_lost && m_module.Store().connectionLost())
        setLost(true);
}

ServerReconnect::Outcome ConnectionController::recover(const CatalogueError &)
{
    if (!m_module.Store().connectionLost())
        return ServerReconnect::Outcome::NotLost;
    if (!m_lost)
        setLost(true);
    // One wait per action: the statements that fail after it within the
    // same action give up at once.
    if (m_waiting || m_waitedThisAction)
        return ServerReconnect::Outcome::StillLost;
    m_waitedThisAction = true;
    const bool back = reconnectNow();
    QTimer::singleShot(0, this, [this] { m_waitedThisAction = false; });
    if (!back) {
        // The operator learns it once, and where to go on from.
        if (!m_failure.isEmpty())
            m_dialogs.error(
                QStringLiteral("Связь с сервером каталога потеряна и не восстановлена: действие "
                               "не выполнено. Несохранённые изменения остались в таблицах "
                               "(отмечены «*»). Когда сервер станет доступен, нажмите "
                               "«Подключиться снова» в строке состояния."),
                m_failure);
        // A kept edit shows in the status bar.
        emit stateChanged();
        return ServerReconnect::Outcome::StillLost;
    }
    return ServerReconnect::Outcome::Reconnected;
}

bool ConnectionController::reconnectNow()
{
    m_waiting = true;
    const auto done = qScopeGuard([this] { m_waiting = false; });
    m_failure.clear();
    const QString address = ServerAddress::withoutPassword(m_module.databasePath());
    const Wait wait = m_wait ? m_wait(address, m_failure) : Wait::Answered;
    if (wait == Wait::Cancelled) {
        m_failure.clear();
        return false;
    }
    if (wait == Wait::Failed)
        return false;
    try {
        m_module.Store().reconnect();
    } catch (const CatalogueError &error) {
        m_failure = error.message();
        return false;
    }
    setLost(false);
    emit reconnected();
    return true;
}

bool ConnectionController::reconnect()
{
    if (!isServer())
        return true;
    if (!m_lost && !m_module.Store().connectionLost())
        return true;
    if (!m_lost)
        setLost(true);
    if (!reconnectNow()) {
        if (!m_failure.isEmpty())
            m_dialogs.error(QStringLiteral("Связь с сервером каталога не восстановлена."),
                            m_failure);
        return false;
    }
    // The edits kept while the connection was lost are stored now (a refusal
    // is shown as any edit's), and what a failed read left empty is read again.
    m_module.CheckBrowseModeAll();
    m_module.ReopenClosedTables();
    emit stateChanged();
    return true;
}

void ConnectionController::discardUnsavedEdits()
{
    m_module.CancelPendingEdits();
    emit stateChanged();
}
