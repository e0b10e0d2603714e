#include "silentserver.h"

#include <QFile>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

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
