#include "previnstunit.h"

#include "activationserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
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
// How long a later copy keeps trying to be heard by the running one.
constexpr int HandOverTimeoutMs = 10000;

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
    , m_idleTimeoutMs(ActivationServer::DefaultIdleTimeoutMs)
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

#ifdef Q_OS_UNIX
    // The sticky bit keeps the periodic clean-up of the runtime folder away.
    ::chmod(QFile::encodeName(server + QStringLiteral(".lock")).constData(),
            S_ISVTX | S_IRUSR | S_IWUSR);
#endif
    m_server = new ActivationServer(this);
    m_server->setIdleTimeout(m_idleTimeoutMs);
    m_server->setValidator([](const QByteArray &line) {
        // The word alone, or the word, a blank and a file.
        const qsizetype blank = line.indexOf(' ');
        return (blank < 0 ? line : line.left(blank)) == activationRequest;
    });
    if (!m_server->listen(server)) {
        delete m_server;
        m_server = nullptr;
        m_lock.reset();
        return startUnguarded("the local socket cannot be set up");
    }
    connect(m_server, &ActivationServer::requestReceived, this, &PrevInstUnit::handleRequest);
    return true;
}

bool PrevInstUnit::startUnguarded(const char *reason)
{
    std::fprintf(stderr, "VelmarIdent: single running copy not ensured: %s\n", reason);
    return true;
}

void PrevInstUnit::handleRequest(const QByteArray &line)
{
    emit activationRequested();
    const qsizetype blank = line.indexOf(' ');
    if (blank < 0)
        return;
    const auto decoded = QByteArray::fromBase64Encoding(line.mid(blank + 1),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && !decoded.decoded.isEmpty())
        emit openRequested(QString::fromUtf8(decoded.decoded));
}

bool PrevInstUnit::sendActivation(const QString &key, const QString &fileName)
{
    const QString server = serverName(key);
    if (server.isEmpty())
        return false;
    // The first copy may hold the lock a moment before it listens, or be busy
    // with other connections: try until it answers or the time is up.
    const QDeadlineTimer deadline(HandOverTimeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(server);
        if (socket.waitForConnected(int(qMin<qint64>(1000, deadline.remainingTime())))) {
            socket.write(requestLine(fileName));
            while (!socket.canReadLine()
                   && socket.waitForReadyRead(int(deadline.remainingTime()))) {
            }
            if (socket.canReadLine() && socket.readLine() == ActivationServer::acknowledgement())
                return true;
            socket.abort();
        }
        QThread::msleep(100);
    }
    return false;
}
