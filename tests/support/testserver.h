#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

// A PostgreSQL server of the test's own: a new cluster made by initdb in a
// temporary folder, listening only on a Unix socket in that folder, started by
// pg_ctl and stopped again when the object goes. The socket lives in a folder
// no other server uses, so the port can be the standard one without meeting
// another server. Run as root (as CI does), the cluster belongs to the
// `postgres` system user and every server program runs as that user.
//
// A watchdog process holds the other end of a pipe from this process: when the
// test ends in any way (a crash, a kill by the test runner), the pipe closes and
// the watchdog stops the server, so no server outlives its test.
//
// The superuser is `postgres`, trusted on the socket; databases are made per
// test with createDatabase().
class TestServer
{
public:
    TestServer();
    ~TestServer();

    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    // Empty when the server runs; otherwise what went wrong (with the server's log).
    QString error() const { return m_error; }
    bool isRunning() const { return m_error.isEmpty(); }

    QString socketFolder() const { return m_dir.path(); }
    int port() const { return Port; }
    static QString superuser() { return QStringLiteral("postgres"); }

    // A new empty database with a name not used before on this server, owned by
    // owner (the superuser when empty); returns its name. qFatal when it fails.
    // With a template, the new database is a copy of that database.
    QString createDatabase(const QString &owner = QString(),
                           const QString &templateDatabase = QString());

    // The catalogue address of a database, as a user would write it:
    // "postgresql://user@/name?host=/socket/folder&port=5432".
    QString url(const QString &database, const QString &user = superuser()) const;

    // Runs statements as the superuser in a database; qFatal when one fails.
    void exec(const QString &database, const QString &sql) const;
    // The first column of the first row of a query run as the superuser.
    QVariant value(const QString &database, const QString &sql) const;
    // psql runs a script file in a database as the superuser, as IT would; a
    // null text when it succeeded, otherwise what psql said. Each of the
    // variables ("name=value") is given as psql -v gives it.
    QString runScript(const QString &database, const QString &file,
                      const QStringList &variables = {}) const;

    // The server's process folder (bin of the PostgreSQL installation).
    static QString binFolder();

    // Stops the server now (waiting for it); the destructor does nothing more.
    void stop();

    // Stops the server (fast: its connections are ended, as a restart by IT
    // ends them) and keeps its cluster; startAgain() starts it on the same
    // socket. False, with error(), when pg_ctl fails.
    bool shutDown();
    bool startAgain();

private:
    static constexpr int Port = 5432;

    bool run(const QString &program, const QStringList &arguments, QString *output = nullptr);
    QString dataFolder() const;
    QStringList asServerUser(const QString &program, const QStringList &arguments) const;
    QString log() const;

    QTemporaryDir m_dir;
    QString m_error;
    QProcess m_watchdog;
    int m_databases = 0;
    bool m_stopped = false;
};
