#include "cataloguestatus.h"

#include "catalogueerror.h"
#include "connectioncontroller.h"
#include "tdbmodule.h"

#include "serveraddress.h"

#include <QFileInfo>
#include <QTimer>

namespace {

// The catalogue as the status bar names it: a file by its name, a server by
// its whole address (the socket folder and port tell two servers apart)
// without the password.
QString shownLocation(const QString &location)
{
    return ServerAddress::isServer(location) ? ServerAddress::withoutPassword(location)
                                             : QFileInfo(location).fileName();
}

} // namespace

CatalogueStatus::CatalogueStatus(TDBModule &db, ConnectionController &connection, QWidget *parent)
    : QLabel(parent)
    , m_db(db)
    , m_connection(connection)
{
    setObjectName(QStringLiteral("CatalogueStatus"));
    connect(&m_connection, &ConnectionController::stateChanged, this,
            &CatalogueStatus::scheduleRefresh);
    connect(this, &QLabel::linkActivated, this, &CatalogueStatus::follow);
    for (const TResultSet *set :
         {&m_db.ThemeTable(), &m_db.MixTable(), &m_db.ComponentTable(), &m_db.DivideTable()}) {
        connect(set, &TResultSet::dataReset, this, &CatalogueStatus::scheduleRefresh);
        connect(set, &TResultSet::stateChanged, this, &CatalogueStatus::scheduleRefresh);
    }
    connect(&m_db, &TDBModule::displayRefreshNeeded, this, &CatalogueStatus::scheduleRefresh);
    refresh();
}

void CatalogueStatus::scheduleRefresh()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        refresh();
    });
}

void CatalogueStatus::refresh()
{
    if (m_damaged)
        return;
    if (m_connection.isLost()) {
        showLost();
        return;
    }
    setStyleSheet(QString());
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::NoFocus);
    // A catalogue this login may not change is marked from the start, so the
    // operator does not learn it from the first refused edit.
    const QString readOnly = m_db.IsReadOnly() ? QStringLiteral(", только чтение") : QString();
    try {
        // The fingerprint reads every row: computed again only when the
        // revision moved (or the catalogue keeps none).
        std::optional<qint64> revision = m_db.Revision();
        if (m_fingerprint.isEmpty() || !revision || revision != m_fingerprintRevision) {
            const StoredIdentity identity = m_db.Identity();
            revision = identity.revision;
            m_fingerprint = identity.fingerprint;
            m_fingerprintRevision = revision;
        }
        const QString shownRevision = revision ? QStringLiteral("ревизия %1").arg(*revision)
                                               : QStringLiteral("ревизия неизвестна");
        setText(QStringLiteral("Каталог: %1, %2%3")
                    .arg(shownLocation(m_db.databasePath()), shownRevision, readOnly));
        setToolTip(QStringLiteral("Отпечаток содержимого каталога: %1").arg(m_fingerprint));
    } catch (const CatalogueError &error) {
        m_connection.notice();
        if (m_connection.isLost())
            showLost();
        else if (error.kind() == VelmarError::Kind::Damaged)
            setDamaged();
        else
            setText(QStringLiteral("Каталог: ") + shownLocation(m_db.databasePath()) + readOnly);
    }
}

void CatalogueStatus::setDamaged()
{
    m_damaged = true;
    setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold"));
    setText(QStringLiteral("Каталог %1 повреждён").arg(shownLocation(m_db.databasePath())));
}

void CatalogueStatus::showLost()
{
    setStyleSheet(QStringLiteral("color: #c00000"));
    setTextFormat(Qt::RichText);
    // The links answer the keyboard too (Tab reaches them, Enter follows).
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setFocusPolicy(Qt::TabFocus);
    const QString link = QStringLiteral("<a href=\"%1\">%2</a>");
    QString text = QStringLiteral("Каталог: %1 — связь с сервером потеряна")
                       .arg(shownLocation(m_db.databasePath()).toHtmlEscaped());
    if (m_connection.hasUnsavedEdits())
        text += QStringLiteral(", изменение не сохранено (*). %1 · %2")
                    .arg(link.arg(ReconnectLink, QStringLiteral("Подключиться снова")),
                         link.arg(DiscardLink, QStringLiteral("Отменить изменения")));
    else
        text +=
            QStringLiteral(". ") + link.arg(ReconnectLink, QStringLiteral("Подключиться снова"));
    setText(text);
    setToolTip(m_connection.lastFailure());
}

void CatalogueStatus::follow(const QString &link)
{
    if (link == ReconnectLink)
        m_connection.reconnect();
    else if (link == DiscardLink)
        m_connection.discardUnsavedEdits();
    refresh();
}
