#include "silentserver.h"

#include <QFile>
#include <QtGlobal>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

bool socketAddress(const QByteArray &path, sockaddr_un &address)
{
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

// Writes all of data; false when the other end is gone.
bool writeAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Wakes the proxy's thread.
void poke(int fd)
{
    const ssize_t written = ::write(fd, "x", 1);
    Q_UNUSED(written)
}

} // namespace

SilentServer::SilentServer()
{
    const QByteArray path = QFile::encodeName(m_dir.filePath(QStringLiteral(".s.PGSQL.5432")));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (!m_dir.isValid() || size_t(path.size()) >= sizeof(address.sun_path))
        return;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (m_socket < 0)
        return;
    if (::bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0
        || ::listen(m_socket, 8) != 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

SilentServer::~SilentServer()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

QString SilentServer::url(int connectTimeoutSeconds) const
{
    return QStringLiteral("postgresql://velmar@/velmar?host=%1&connect_timeout=%2")
        .arg(m_dir.path())
        .arg(connectTimeoutSeconds);
}

bool SilentServer::clientClosed()
{
    const int client = ::accept4(m_socket, nullptr, nullptr, SOCK_NONBLOCK);
    if (client < 0)
        return false;
    // What the client sent before it went, then the end: read() gives 0.
    char buffer[512];
    ssize_t got = 0;
    while ((got = ::read(client, buffer, sizeof(buffer))) > 0) {
    }
    ::close(client);
    return got == 0;
}

FrozenProxy::FrozenProxy(const QString &serverSocketFolder, int port, Listen listen)
    : m_target(QFile::encodeName(serverSocketFolder + QStringLiteral("/.s.PGSQL.%1").arg(port)))
    , m_port(port)
    , m_listen(listen)
{
    if (!m_dir.isValid() || ::pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    if (listen == Listen::Tcp) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (m_listener >= 0
            && (::bind(m_listener, reinterpret_cast<const sockaddr *>(&address), sizeof(address))
                    != 0
                || ::listen(m_listener, 8) != 0
                || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)) {
            ::close(m_listener);
            m_listener = -1;
        }
        m_listenPort = ntohs(address.sin_port);
    } else {
        sockaddr_un address;
        if (!socketAddress(
                QFile::encodeName(m_dir.filePath(QStringLiteral(".s.PGSQL.%1").arg(port))),
                address))
            return;
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listener >= 0
            && (::bind(m_listener, reinterpret_cast<const sockaddr *>(&address), sizeof(address))
                    != 0
                || ::listen(m_listener, 8) != 0)) {
            ::close(m_listener);
            m_listener = -1;
        }
    }
    if (m_listener >= 0)
        m_thread = std::thread([this] { run(); });
}

FrozenProxy::~FrozenProxy()
{
    m_stopping = true;
    if (m_wake[1] >= 0)
        poke(m_wake[1]);
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : {m_listener, m_wake[0], m_wake[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

QString FrozenProxy::url(const QString &database, const QString &user) const
{
    if (m_listen == Listen::Tcp)
        return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
            .arg(user)
            .arg(m_listenPort)
            .arg(database);
    return QStringLiteral("postgresql://%1@/%2?host=%3&port=%4")
        .arg(user, database, m_dir.path())
        .arg(m_port);
}

void FrozenProxy::freeze()
{
    m_frozen = true;
    poke(m_wake[1]);
}

void FrozenProxy::freezeOn(const QByteArray &text)
{
    m_freezeOn = text;
}

void FrozenProxy::run()
{
    // Pairs of (client, server) connections; a closed side is -1.
    std::vector<std::pair<int, int>> pairs;
    while (!m_stopping) {
        std::vector<pollfd> watched{{m_wake[0], POLLIN, 0}};
        if (!m_frozen) {
            watched.push_back({m_listener, POLLIN, 0});
            for (const auto &[client, server] : pairs) {
                watched.push_back({client, POLLIN, 0});
                watched.push_back({server, POLLIN, 0});
            }
        }
        if (::poll(watched.data(), watched.size(), -1) < 0)
            continue;
        if (watched[0].revents) {
            char drained[16];
            const ssize_t got = ::read(m_wake[0], drained, sizeof(drained));
            Q_UNUSED(got)
            continue; // look at the flags again before passing anything
        }
        if (m_frozen)
            continue;
        if (watched[1].revents & POLLIN) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address;
            if (client >= 0 && server >= 0 && socketAddress(m_target, address)
                && ::connect(server, reinterpret_cast<const sockaddr *>(&address), sizeof(address))
                       == 0) {
                pairs.emplace_back(client, server);
            } else {
                for (int fd : {client, server}) {
                    if (fd >= 0)
                        ::close(fd);
                }
            }
        }
        for (size_t i = 2; i < watched.size(); ++i) {
            if (!(watched[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            auto &pair = pairs[(i - 2) / 2];
            if (pair.first < 0)
                continue;
            const bool fromClient = (i - 2) % 2 == 0;
            const int from = fromClient ? pair.first : pair.second;
            const int to = fromClient ? pair.second : pair.first;
            char buffer[65536];
            const ssize_t got = ::read(from, buffer, sizeof(buffer));
            if (fromClient && got > 0 && !m_freezeOn.isEmpty()
                && QByteArray::fromRawData(buffer, got).contains(m_freezeOn)) {
                m_frozen = true;
                break;
            }
            if (got <= 0 || !writeAll(to, buffer, got)) {
                // One side went: the other is told by closing it too.
                ::close(pair.first);
                ::close(pair.second);
                pair = {-1, -1};
            }
        }
        std::erase_if(pairs, [](const auto &pair) { return pair.first < 0; });
    }
    for (const auto &[client, server] : pairs) {
        ::close(client);
        ::close(server);
    }
}
