#include "previnstunit.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QByteArray activationRequest = QByteArrayLiteral("OrvikIdentificator:activate\n");

QString userId()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

} // namespace

PrevInstUnit::PrevInstUnit(QString key, QObject *parent)
    : QObject(parent)
    , m_key(std::move(key))
{
}

PrevInstUnit::~PrevInstUnit()
{
    if (m_server)
        m_server->close();
}

QString PrevInstUnit::instanceKey()
{
    return QStringLiteral("OrvikIdentificator-") + userId()
           + qEnvironmentVariable("VELMAR_INSTANCE_KEY");
}

bool PrevInstUnit::IsFirstInstance()
{
    m_lock =
        std::make_unique<QLockFile>(QDir::temp().absoluteFilePath(m_key + QStringLiteral(".lock")));
    // A lock is stale only when its holder no longer runs, never by age.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError)
            sendActivation(m_key);
        return false;
    }

    // A socket left behind by a copy that crashed would block listen().
    QLocalServer::removeServer(m_key);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_key))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, &PrevInstUnit::acceptConnections);
    return true;
}

void PrevInstUnit::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == activationRequest)
                emit activationRequested();
            socket->disconnectFromServer();
        });
    }
}

bool PrevInstUnit::sendActivation(const QString &key)
{
    // The first copy may hold the lock a moment before it listens: try for a while.
    for (int attempt = 0; attempt < 30; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(key);
        if (socket.waitForConnected(200)) {
            socket.write(activationRequest);
            const bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
            return sent;
        }
        QThread::msleep(100);
    }
    return false;
}
