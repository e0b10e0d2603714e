#include "cataloguecheck.h"

#include "catalogueconnection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace CatalogueCheck {

QString quickCheck(const QString &path)
{
    const QString name = CatalogueConnection::uniqueName();
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            problem = db.lastError().text();
        } else {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            QStringList findings;
            if (query.exec(QStringLiteral("PRAGMA quick_check(20)"))) {
                while (query.next())
                    findings << query.value(0).toString();
            }
            // A page SQLite cannot read at all ends the check with an error.
            if (query.lastError().isValid())
                findings << query.lastError().text();
            query.finish();
            if (findings != QStringList{QStringLiteral("ok")})
                problem = findings.join(QLatin1Char('\n'));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}

} // namespace CatalogueCheck

BackgroundCatalogueCheck::BackgroundCatalogueCheck(const QString &path, QObject *parent)
    : QObject(parent)
    , m_path(path)
{
}

BackgroundCatalogueCheck::~BackgroundCatalogueCheck()
{
    if (m_thread)
        m_thread->wait();
}

void BackgroundCatalogueCheck::start()
{
    if (m_thread)
        return;
    // The worker writes m_problem only; it is read after the thread ended.
    m_thread = QThread::create([this] { m_problem = CatalogueCheck::quickCheck(m_path); });
    m_thread->setParent(this);
    connect(m_thread, &QThread::finished, this, [this] { emit finished(m_problem); });
    m_thread->start(QThread::LowPriority);
}

bool BackgroundCatalogueCheck::isRunning() const
{
    return m_thread && m_thread->isRunning();
}
