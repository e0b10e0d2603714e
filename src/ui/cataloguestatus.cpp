#include "cataloguestatus.h"

#include "catalogueerror.h"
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

CatalogueStatus::CatalogueStatus(TDBModule &db, QWidget *parent)
    : QLabel(parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("CatalogueStatus"));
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
        if (error.kind() == VelmarError::Kind::Damaged)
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
