#include "serverprobe.h"

#include "libpq.h"
#include "serveraddress.h"
#include "serverconnection.h"

#include <QSocketNotifier>
#include <QTimer>

namespace {

// The connect_timeout libpq resolved for the connection (from the address or
// a service file); libpq takes 1 for 2, as a blocking connect does.
int timeoutOf(const LibPq &pq, PGconn *conn)
{
    int seconds = 0;
    if (PQconninfoOption *options = pq.PQconninfo(conn)) {
        for (PQconninfoOption *option = options; option->keyword; ++option) {
            if (qstrcmp(option->keyword, "connect_timeout") == 0 && option->val)
                seconds = QByteArray(option->val).trimmed().toInt();
        }
        pq.PQconninfoFree(options);
    }
    return seconds == 1 ? 2 : qMax(0, seconds);
}

} // namespace

ServerProbe::ServerProbe(const QString &location, QObject *parent)
    : QObject(parent)
    , m_location(location)
    , m_connectionString(ServerAddress::connectionString(ServerAddress::parse(location)))
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        const int seconds = m_timeoutSeconds;
        finish();
        emit failed(QStringLiteral("Невозможно открыть базу данных : %1\n%2")
                        .arg(ServerAddress::withoutPassword(m_location),
                             ServerConnection::timeoutReason(seconds)));
    });
}

ServerProbe::~ServerProbe()
{
    finish();
}

void ServerProbe::start()
{
    if (m_conn)
        return;
    m_pq = LibPq::get();
    if (!m_pq) {
        QTimer::singleShot(0, this, [this, reason = LibPq::loadError()] { fail(reason); });
        return;
    }
    m_conn = m_pq->PQconnectStart(m_connectionString.toUtf8().constData());
    if (!m_conn) {
        QTimer::singleShot(0, this, [this] { fail(QStringLiteral("Недостаточно памяти.")); });
        return;
    }
    m_timeoutSeconds = timeoutOf(*m_pq, m_conn);
    if (m_pq->PQstatus(m_conn) == CONNECTION_BAD) {
        const QString reason = QString::fromUtf8(m_pq->PQerrorMessage(m_conn)).trimmed();
        QTimer::singleShot(0, this, [this, reason] { fail(reason); });
        return;
    }
    if (m_timeoutSeconds > 0)
        m_timer->start(m_timeoutSeconds * 1000);
    // Before the first poll libpq waits to write.
    waitFor(true);
}

void ServerProbe::cancel()
{
    finish();
}

void ServerProbe::waitFor(bool writing)
{
    // The socket may change between polls (another host of the list, a
    // second try without SSL): a notifier is made for each wait.
    dropNotifier();
    const int socket = m_pq->PQsocket(m_conn);
    if (socket < 0) {
        fail(QString::fromUtf8(m_pq->PQerrorMessage(m_conn)).trimmed());
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(socket, writing ? QSocketNotifier::Write
                                                                   : QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &ServerProbe::poll);
}

// A notifier may end while its own signal runs (poll() makes the next one):
// it goes once the event loop is back.
void ServerProbe::dropNotifier()
{
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier.release()->deleteLater();
    }
}

void ServerProbe::poll()
{
    if (!m_conn)
        return;
    m_notifier->setEnabled(false);
    switch (m_pq->PQconnectPoll(m_conn)) {
    case PGRES_POLLING_READING:
        waitFor(false);
        return;
    case PGRES_POLLING_WRITING:
        waitFor(true);
        return;
    case PGRES_POLLING_OK:
        finish();
        emit answered();
        return;
    default:
        fail(QString::fromUtf8(m_pq->PQerrorMessage(m_conn)).trimmed());
        return;
    }
}

void ServerProbe::fail(const QString &reason)
{
    finish();
    emit failed(QStringLiteral("Невозможно открыть базу данных : %1\n%2")
                    .arg(ServerAddress::withoutPassword(m_location), reason));
}

void ServerProbe::finish()
{
    m_timer->stop();
    dropNotifier();
    if (m_conn) {
        m_pq->PQfinish(m_conn);
        m_conn = nullptr;
    }
}
