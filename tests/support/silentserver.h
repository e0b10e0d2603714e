#pragma once

#include <QString>
#include <QTemporaryDir>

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
