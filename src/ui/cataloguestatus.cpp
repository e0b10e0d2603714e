#include "cataloguestatus.h"

#include "catalogueerror.h"
#include "cataloguerevision.h"
#include "tdbmodule.h"

#include <QFileInfo>
#include <QTimer>

CatalogueStatus::CatalogueStatus(TDBModule &db, QWidget *parent)
    : QLabel(parent)
    , m_db(db)
{
    setObjectName(QStringLiteral("CatalogueStatus"));
    for (TResultSet *set :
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
        setText(QStringLiteral("Каталог: ")
                + CatalogueRevision::caption(m_db.databasePath(), revision) + readOnly);
        setToolTip(QStringLiteral("Отпечаток содержимого каталога: %1").arg(m_fingerprint));
    } catch (const CatalogueError &error) {
        if (error.kind() == VelmarError::Kind::Damaged)
            setDamaged();
        else
            setText(QStringLiteral("Каталог: ") + QFileInfo(m_db.databasePath()).fileName()
                    + readOnly);
    }
}

void CatalogueStatus::setDamaged()
{
    m_damaged = true;
    setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold"));
    setText(QStringLiteral("Каталог %1 повреждён").arg(QFileInfo(m_db.databasePath()).fileName()));
}
