#pragma once

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

// A server that does not answer: a Unix socket in a temporary folder, named
// as PostgreSQL names its socket, listening, its connections taken in by the
// system and never replied to. A client connects at once and then waits for
// the server's first word for as long as its time-out allows.
class SilentServer
{
public:
    SilentServer();
    ~SilentServer();

    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    bool isListening() const { return m_socket >= 0; }

    // "postgresql://velmar@/velmar?host=<folder>&connect_timeout=<seconds>".
    QString url(int connectTimeoutSeconds) const;

    // True when a client connected and has closed its end again (accepting
    // the waiting connection and reading it to its end; never waits).
    bool clientClosed();

private:
    QTemporaryDir m_dir;
    int m_socket = -1;
};

// A go-between in front of a real server that can go silent: it passes every
// byte both ways between its clients and the server's socket until freeze(),
// then passes nothing more and takes nothing in, keeping every connection
// open, as a proxy or a network that hangs does. The server sees a client
// that says nothing; the client sees a server that never answers.
//
// It listens on a Unix socket, or on TCP at 127.0.0.1 as a proxy or tunnel
// process does: frozen, it reads nothing more, while the system still takes
// in and acknowledges what the client sends, up to its buffers.
class FrozenProxy
{
public:
    enum class Listen { UnixSocket, Tcp };

    // In front of the server listening in serverSocketFolder on port.
    FrozenProxy(const QString &serverSocketFolder, int port, Listen listen = Listen::UnixSocket);
    ~FrozenProxy();

    FrozenProxy(const FrozenProxy &) = delete;
    FrozenProxy &operator=(const FrozenProxy &) = delete;

    bool isListening() const { return m_listener >= 0; }

    // "postgresql://<user>@/<database>?host=<folder>&port=<port>", or
    // "postgresql://<user>@127.0.0.1:<port>/<database>" over TCP.
    QString url(const QString &database, const QString &user) const;

    // From now on nothing passes, either way.
    void freeze();
    // Freezes when a client sends text: that piece of the client's words
    // never reaches the server. Set before any client connects.
    void freezeOn(const QByteArray &text);

private:
    void run();

    QTemporaryDir m_dir;
    QByteArray m_target;
    int m_port;
    Listen m_listen;
    int m_listenPort = 0;
    QByteArray m_freezeOn;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_frozen{false};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};
