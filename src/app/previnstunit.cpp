#include "previnstunit.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// One line per request: the activation word, then, when a file is handed over,
// a blank and the file's path in Base64 of its UTF-8 text.
const QByteArray activationRequest = QByteArrayLiteral("OrvikIdentificator:activate");
// A request longer than this is refused unread: a path is at most a few KB.
constexpr qint64 MaxRequestSize = 64 * 1024;

QByteArray requestLine(const QString &fileName)
{
    QByteArray line = activationRequest;
    if (!fileName.isEmpty())
        line += ' ' + fileName.toUtf8().toBase64();
    return line + '\n';
}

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

QString PrevInstUnit::privateFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return QString();
#ifdef Q_OS_UNIX
    // Only a folder of this user that nobody else may enter: names in it
    // cannot be taken or listened on by another user.
    struct stat info;
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::getuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QString();
#endif
    return folder;
}

QString PrevInstUnit::serverName(const QString &key)
{
    const QString folder = privateFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + key;
}

bool PrevInstUnit::IsFirstInstance(const QString &AFileName)
{
    const QString handOver =
        AFileName.isEmpty() ? QString() : QFileInfo(AFileName).absoluteFilePath();
    const QString server = serverName(m_key);
    if (server.isEmpty())
        return startUnguarded("no private runtime folder of this user");

    m_lock = std::make_unique<QLockFile>(server + QStringLiteral(".lock"));
    // A lock is stale only when its holder no longer runs, never by age.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        const bool held = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
        if (held && sendActivation(m_key, handOver))
            return false;
        return startUnguarded(held ? "the running copy does not answer"
                                   : "the lock file cannot be created");
    }

    // A socket left behind by a copy that crashed would block listen().
    QLocalServer::removeServer(server);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(server)) {
        delete m_server;
        m_server = nullptr;
        m_lock.reset();
        return startUnguarded("the local socket cannot be set up");
    }
    connect(m_server, &QLocalServer::newConnection, this, &PrevInstUnit::acceptConnections);
    return true;
}

bool PrevInstUnit::startUnguarded(const char *reason)
{
    std::fprintf(stderr, "VelmarIdent: single running copy not ensured: %s\n", reason);
    return true;
}

void PrevInstUnit::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > MaxRequestSize)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(MaxRequestSize).trimmed();
            socket->disconnectFromServer();
            const qsizetype blank = line.indexOf(' ');
            if (line.left(blank) != activationRequest)
                return;
            emit activationRequested();
            if (blank < 0)
                return;
            const auto decoded = QByteArray::fromBase64Encoding(
                line.mid(blank + 1), QByteArray::AbortOnBase64DecodingErrors);
            if (decoded && !decoded.decoded.isEmpty())
                emit openRequested(QString::fromUtf8(decoded.decoded));
        });
    }
}

bool PrevInstUnit::sendActivation(const QString &key, const QString &fileName)
{
    const QString server = serverName(key);
    if (server.isEmpty())
        return false;
    // The first copy may hold the lock a moment before it listens: try for a while.
    for (int attempt = 0; attempt < 30; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(server);
        if (socket.waitForConnected(200)) {
            socket.write(requestLine(fileName));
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
