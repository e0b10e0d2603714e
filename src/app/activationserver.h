#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>

class QLocalSocket;
class QSocketNotifier;

// The listening local socket of the running copy. It takes one request line
// per connection, answers it, and keeps listening whatever its clients do:
// - an accept that fails for want of file handles is tried again: first by
//   closing the oldest connection, else after a short pause; the socket is never
//   closed for it (QLocalServer closes and removes it after one such failure);
// - a connection that has not sent its request within the idle timeout is
//   closed, and at most MaxConnections are kept, the oldest closed first, so a
//   program that opens connections and sends nothing cannot use up the
//   handles the rest of the program needs.
// The socket file is closed to other users and carries the sticky bit, which
// keeps the periodic clean-up of the runtime folder away from it.
class ActivationServer : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultIdleTimeoutMs = 3000;
    static constexpr int MaxConnections = 16;
    // A request longer than this is refused unread: a path is at most a few KB.
    static constexpr qint64 MaxRequestSize = 64 * 1024;

    explicit ActivationServer(QObject *parent = nullptr);
    ~ActivationServer() override;

    // Listens at path, replacing a socket a crashed copy left there. False with
    // errorString() when the socket cannot be set up.
    bool listen(const QString &path);
    void close();
    QString errorString() const { return m_error; }

    void setIdleTimeout(int ms) { m_idleTimeoutMs = ms; }

    // Tells a request from anything else sent to the socket. A request is
    // acknowledged, its connection closed, and only then emitted, so a sender
    // never waits for what the request sets off (a box the user must close).
    void setValidator(std::function<bool(const QByteArray &line)> isRequest)
    {
        m_isRequest = std::move(isRequest);
    }

    // The line that acknowledges a request.
    static QByteArray acknowledgement() { return QByteArrayLiteral("ok\n"); }

signals:
    // One request line, without its line end.
    void requestReceived(const QByteArray &line);

private:
    void acceptPending();
    void adopt(int descriptor);
    void readRequest(QLocalSocket *socket);
    void drop(QLocalSocket *socket);
    bool closeOldest();
    void pauseAccepting();
    bool setUp();
    void closeListener();

    std::function<bool(const QByteArray &)> m_isRequest;
    QString m_path;
    QString m_error;
    int m_listener = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_retry;
    int m_idleTimeoutMs = DefaultIdleTimeoutMs;
    std::deque<QLocalSocket *> m_connections; // oldest first
};
