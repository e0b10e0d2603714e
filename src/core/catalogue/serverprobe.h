#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;
class QTimer;
struct pg_conn;
struct LibPq;

// Finds out whether a catalogue's server answers, without holding up the
// thread that asks: libpq's non-blocking connect, driven by the event loop
// (the socket's readiness and a timer), so a window keeps repainting and a
// "Отмена" can end the wait at once. The connection is logged in (the
// server's refusal of the login is found here too) and closed again; the
// catalogue is then opened as usual, which takes no longer than a round trip
// now that the server has answered.
//
// libpq leaves the time-out of a non-blocking connect to its caller: the
// probe gives up after the connect_timeout in effect (the address's, a
// service file's, or ServerAddress's default), as a blocking connect would.
class ServerProbe : public QObject
{
    Q_OBJECT
public:
    // Throws CatalogueError for an address that cannot be used (a password
    // in it, an unknown parameter); nothing is sent then.
    explicit ServerProbe(const QString &location, QObject *parent = nullptr);
    ~ServerProbe() override;

    // Starts connecting; answered() or failed() follows from the event loop.
    void start();
    // Ends the attempt now; neither signal follows.
    void cancel();
    bool isRunning() const { return m_conn != nullptr; }
    // The time-out in effect in seconds, known once started; 0 waits for ever.
    int timeoutSeconds() const { return m_timeoutSeconds; }

signals:
    void answered();
    // The message to show: the address (without a password) and the reason.
    void failed(const QString &message);

private:
    void poll();
    void waitFor(bool writing);
    void finish();
    void dropNotifier();
    void fail(const QString &reason);

    QString m_location;
    QString m_connectionString;
    const LibPq *m_pq = nullptr;
    pg_conn *m_conn = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer *m_timer;
    int m_timeoutSeconds = 0;
};
