#include "activationserver.h"

#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// How long accepting rests when no handle can be freed for it.
constexpr int RetryPauseMs = 100;
// Connections accepted before the requests already accepted are read: a crowd
// of new connections cannot push out a request before it is read.
constexpr int AcceptsPerTurn = 4;

} // namespace

ActivationServer::ActivationServer(QObject *parent)
    : QObject(parent)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(RetryPauseMs);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        if (m_listener < 0 && !setUp()) {
            pauseAccepting();
            return;
        }
        m_notifier->setEnabled(true);
        acceptPending();
    });
}

ActivationServer::~ActivationServer()
{
    close();
}

bool ActivationServer::listen(const QString &path)
{
    close();
    m_path = path;
    return setUp();
}

bool ActivationServer::setUp()
{
    const QByteArray name = QFile::encodeName(m_path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof(address.sun_path)) {
        m_error = QStringLiteral("unusable socket path");
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        m_error = qt_error_string(errno);
        return false;
    }
    // A socket left behind by a copy that crashed would block bind(); anything
    // else at the path is left alone.
    struct stat info;
    if (::lstat(name.constData(), &info) == 0 && S_ISSOCK(info.st_mode))
        ::unlink(name.constData());
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0
        || ::chmod(name.constData(), S_ISVTX | S_IRUSR | S_IWUSR) != 0
        || ::listen(fd, SOMAXCONN) != 0) {
        m_error = qt_error_string(errno);
        ::close(fd);
        return false;
    }
    m_listener = fd;
    m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ActivationServer::acceptPending);
    return true;
}

void ActivationServer::closeListener()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_listener >= 0)
        ::close(m_listener);
    m_listener = -1;
}

void ActivationServer::close()
{
    m_retry.stop();
    const bool listening = m_listener >= 0;
    closeListener();
    if (listening)
        ::unlink(QFile::encodeName(m_path).constData());
    while (!m_connections.empty())
        drop(m_connections.front());
}

void ActivationServer::acceptPending()
{
    // The notifier reports the rest of the queue again on the next turn.
    int accepted = 0;
    while (m_listener >= 0 && accepted < AcceptsPerTurn) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            adopt(fd);
            ++accepted;
            continue;
        }
        switch (errno) {
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
            continue;
        case EAGAIN:
            return;
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            // Out of handles: the oldest connection makes room; without one,
            // accepting rests a moment while the connection waits in the queue.
            if (closeOldest())
                continue;
            pauseAccepting();
            return;
        default:
            // The listening socket itself failed: it is set up again.
            closeListener();
            if (!setUp())
                pauseAccepting();
            return;
        }
    }
}

void ActivationServer::pauseAccepting()
{
    if (m_notifier)
        m_notifier->setEnabled(false);
    m_retry.start();
}

void ActivationServer::adopt(int descriptor)
{
    if (m_connections.size() >= size_t(MaxConnections))
        closeOldest();
    auto *socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(descriptor, QLocalSocket::ConnectedState,
                                     QIODevice::ReadWrite)) {
        ::close(descriptor);
        delete socket;
        return;
    }
    m_connections.push_back(socket);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket); });
    QTimer::singleShot(m_idleTimeoutMs, socket, [this, socket] { drop(socket); });
}

void ActivationServer::readRequest(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > MaxRequestSize)
            drop(socket);
        return;
    }
    const QByteArray line = socket->readLine(MaxRequestSize).trimmed();
    const bool isRequest = m_isRequest && m_isRequest(line);
    if (isRequest) {
        socket->write(acknowledgement());
        socket->flush();
    }
    // What could not be written at once goes out before the connection closes
    // (its disconnection or the idle timeout then drops it).
    if (socket->bytesToWrite() > 0)
        socket->disconnectFromServer();
    else
        drop(socket);
    if (isRequest)
        emit requestReceived(line);
}

void ActivationServer::drop(QLocalSocket *socket)
{
    const auto it = std::find(m_connections.begin(), m_connections.end(), socket);
    if (it == m_connections.end())
        return;
    m_connections.erase(it);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

bool ActivationServer::closeOldest()
{
    if (m_connections.empty())
        return false;
    drop(m_connections.front());
    return true;
}
