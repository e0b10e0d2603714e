#include "serverwatchdog.h"

#include "libpq.h"
#include "libpqhandle.h"

#include <QDebug>
#include <QSqlDriver>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ServerWatchdog {

namespace {

using Clock = std::chrono::steady_clock;

struct Watched {
    const LibPq *pq = nullptr;
    PGconn *connection = nullptr;
    // A second descriptor of libpq's socket: shutting it down ends the
    // socket for libpq too, and it stays valid until the connection is
    // destroyed, whatever libpq does with its own descriptor meanwhile.
    int socket = -1;
    bool tcp = false;
    std::atomic<int> limitMs{0};
    // The bytes sent when the driver last took in an answer (TCP).
    std::atomic<quint64> sentAtAnswer{0};
    std::atomic<int> brokenAfterMs{0};
    // The watchdog's own: since when a request has waited, and what had
    // come in then.
    bool waiting = false;
    Clock::time_point waitingSince;
    quint64 receivedWhenWaiting = 0;
    int queuedWhenWaiting = 0;
};

struct Counters {
    quint64 sent = 0;
    quint64 received = 0;
};

bool tcpCounters(int socket, Counters &counters)
{
    tcp_info info{};
    socklen_t size = sizeof(info);
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0
        || size < offsetof(tcp_info, tcpi_bytes_sent) + sizeof(info.tcpi_bytes_sent))
        return false;
    counters.sent = info.tcpi_bytes_sent;
    counters.received = info.tcpi_bytes_received;
    return true;
}

// Bytes written to a Unix socket that its peer has not read.
int queued(int socket)
{
    int bytes = 0;
    return ::ioctl(socket, SIOCOUTQ, &bytes) == 0 ? bytes : 0;
}

class Registry
{
public:
    static Registry &instance()
    {
        // Never destroyed: connections may end after static destruction began.
        static Registry *registry = new Registry;
        return *registry;
    }

    std::shared_ptr<Watched> find(PGconn *connection)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_watched.find(connection);
        return it == m_watched.end() ? nullptr : it->second;
    }

    void add(const std::shared_ptr<Watched> &watched)
    {
        std::lock_guard lock(m_mutex);
        m_watched[watched->connection] = watched;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        m_wake.notify_all();
    }

    void remove(PGconn *connection)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_watched.find(connection);
        if (it == m_watched.end())
            return;
        ::close(it->second->socket);
        m_watched.erase(it);
    }

private:
    Registry() = default;

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait_for(lock, std::chrono::seconds(1));
            const Clock::time_point now = Clock::now();
            for (auto &[connection, watched] : m_watched)
                look(*watched, now);
        }
    }

    // Called with the lock held, so the connection is not destroyed meanwhile.
    static void look(Watched &watched, Clock::time_point now)
    {
        const int limit = watched.limitMs;
        if (limit <= 0 || watched.brokenAfterMs != 0)
            return;
        // A call into the driver is waiting for an answer (PQTRANS_ACTIVE).
        // The connection belongs to another thread: this reads a state word
        // libpq sets before it sends and after the answer is complete; a stale
        // reading only moves the decision to the next look.
        const bool inCall = watched.pq->PQtransactionStatus(watched.connection) == PQTRANS_ACTIVE;
        bool pending = false;
        quint64 received = 0;
        int inQueue = 0;
        if (watched.tcp) {
            Counters counters;
            if (tcpCounters(watched.socket, counters)) {
                // A query read row by row keeps the call open between rows;
                // it is not waiting once its first row came.
                pending = inCall && counters.sent > watched.sentAtAnswer;
                received = counters.received;
            }
        } else {
            inQueue = queued(watched.socket);
            pending = inCall && inQueue > 0;
        }
        if (!pending) {
            watched.waiting = false;
            return;
        }
        if (!watched.waiting || received != watched.receivedWhenWaiting
            || inQueue != watched.queuedWhenWaiting) {
            // A new wait, or something came in: the wait starts again.
            watched.waiting = true;
            watched.waitingSince = now;
            watched.receivedWhenWaiting = received;
            watched.queuedWhenWaiting = inQueue;
            return;
        }
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - watched.waitingSince);
        if (waited.count() < limit)
            return;
        watched.brokenAfterMs = limit;
        ::shutdown(watched.socket, SHUT_RDWR);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<PGconn *, std::shared_ptr<Watched>> m_watched;
    std::thread m_thread;
};

int onEvent(PGEventId event, void *info, void *passThrough)
{
    auto *watched = static_cast<Watched *>(passThrough);
    switch (event) {
    case PGEVT_RESULTCREATE:
        if (watched->tcp) {
            Counters counters;
            if (tcpCounters(watched->socket, counters))
                watched->sentAtAnswer = counters.sent;
        }
        break;
    case PGEVT_CONNDESTROY:
        Registry::instance().remove(static_cast<PGEventConnDestroy *>(info)->conn);
        break;
    default:
        break;
    }
    return 1;
}

} // namespace

void watch(const QSqlDatabase &db, int limitMs)
{
    PGconn *connection = libpqConnection(db);
    const LibPq *pq = LibPq::get();
    if (!connection || !pq)
        return;
    Registry &registry = Registry::instance();
    if (const std::shared_ptr<Watched> known = registry.find(connection)) {
        known->limitMs = limitMs;
        return;
    }
    const int socket = pq->PQsocket(connection);
    if (socket < 0)
        return;
    auto watched = std::make_shared<Watched>();
    watched->pq = pq;
    watched->connection = connection;
    watched->socket = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
    if (watched->socket < 0)
        return;
    sockaddr_storage address{};
    socklen_t size = sizeof(address);
    watched->tcp =
        ::getsockname(watched->socket, reinterpret_cast<sockaddr *>(&address), &size) == 0
        && (address.ss_family == AF_INET || address.ss_family == AF_INET6);
    Counters counters;
    if (watched->tcp && tcpCounters(watched->socket, counters))
        watched->sentAtAnswer = counters.sent;
    watched->limitMs = limitMs;
    // libpq keeps the pointer; the registry keeps the object until the
    // connection's end is announced.
    if (!pq->PQregisterEventProc(connection, onEvent, "velmar-watchdog", watched.get())) {
        ::close(watched->socket);
        return;
    }
    registry.add(watched);
}

int brokenAfterMs(const QSqlDatabase &db)
{
    PGconn *connection = libpqConnection(db);
    if (!connection)
        return 0;
    const std::shared_ptr<Watched> watched = Registry::instance().find(connection);
    return watched ? watched->brokenAfterMs.load() : 0;
}

QString brokenText(const QString &location, int waitedMs)
{
    const int seconds = (waitedMs + 999) / 1000;
    return QStringLiteral("Сервер каталога %1 не ответил за %2 с (statement_timeout и запас на "
                          "ответ): связь прервана, действие не выполнено, каталог не изменён. "
                          "Проверьте, что сервер и путь к нему (сеть, прокси, туннель) работают, "
                          "и откройте каталог снова.")
        .arg(location)
        .arg(seconds);
}

} // namespace ServerWatchdog
