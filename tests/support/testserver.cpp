#include "testserver.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVersionNumber>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QAtomicInt connectionCounter;

// Server programs get a plain environment: no PG* variable of whoever runs the
// tests, messages in a known locale.
QProcessEnvironment serverEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : environment.keys()) {
        if (name.startsWith(QLatin1String("PG")))
            environment.remove(name);
    }
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return environment;
}

// A generous bound for each server program: on a busy machine initdb takes
// seconds, and only a hung program should reach it.
constexpr int ProgramTimeoutMs = 300000;

QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// A connection to one database as the superuser, removed again with the object.
class SuperuserConnection
{
public:
    SuperuserConnection(const TestServer &server, const QString &database)
        : m_name(QStringLiteral("test-server-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(server.socketFolder());
        db.setPort(server.port());
        db.setUserName(TestServer::superuser());
        db.setDatabaseName(database);
        if (!db.open())
            qFatal("cannot connect to the test server: %s", qPrintable(db.lastError().text()));
    }
    ~SuperuserConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlQuery exec(const QString &sql) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (!query.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return query;
    }

private:
    QString m_name;
};

} // namespace

QString TestServer::binFolder()
{
    // The newest installed major version (Debian keeps each in its own folder).
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    QVersionNumber bestVersion;
    for (const QString &entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QVersionNumber version = QVersionNumber::fromString(entry);
        const QString bin = root.filePath(entry + QStringLiteral("/bin"));
        if (QFile::exists(bin + QStringLiteral("/initdb")) && version > bestVersion) {
            bestVersion = version;
            best = bin;
        }
    }
    return best;
}

QStringList TestServer::asServerUser(const QString &program, const QStringList &arguments) const
{
    const QString path = binFolder() + QLatin1Char('/') + program;
    if (::geteuid() != 0)
        return QStringList{path} + arguments;
    return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=postgres"),
                       QStringLiteral("--regid=postgres"), QStringLiteral("--init-groups"), path}
           + arguments;
}

bool TestServer::run(const QString &program, const QStringList &arguments, QString *output)
{
    QStringList command = asServerUser(program, arguments);
    QProcess process;
    process.setProcessEnvironment(serverEnvironment());
    process.setWorkingDirectory(m_dir.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.takeFirst(), command);
    const bool finished = process.waitForFinished(ProgramTimeoutMs);
    const QString text = QString::fromLocal8Bit(process.readAll());
    if (output)
        *output = text;
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    m_error =
        QStringLiteral("%1 failed (%2): %3\n%4")
            .arg(program, finished ? process.errorString() : QStringLiteral("no end"), text, log());
    return false;
}

QString TestServer::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("server.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

TestServer::TestServer()
    : m_dir(QStringLiteral("/tmp/velmar-pg-XXXXXX"))
{
    // A short fixed folder: a socket's path is limited to about a hundred bytes.
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder: %1").arg(m_dir.errorString());
        return;
    }
    if (binFolder().isEmpty()) {
        m_error =
            QStringLiteral("PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb; "
                           "Debian package postgresql)");
        return;
    }
    // Others may reach the socket (a test may connect as an unprivileged user);
    // the cluster itself is made private by initdb.
    const QByteArray folder = QFile::encodeName(m_dir.path());
    ::chmod(folder.constData(), 0711);
    if (::geteuid() == 0) {
        const passwd *user = ::getpwnam("postgres");
        if (!user || ::chown(folder.constData(), user->pw_uid, user->pw_gid) != 0) {
            m_error = QStringLiteral("running as root, but no postgres system user to run the "
                                     "server as");
            return;
        }
    }
    const QString data = m_dir.filePath(QStringLiteral("data"));
    if (!run(QStringLiteral("initdb"),
             {QStringLiteral("--pgdata=") + data, QStringLiteral("--username=") + superuser(),
              QStringLiteral("--auth=trust"), QStringLiteral("--encoding=UTF8"),
              QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")}))
        return;
    // Settings for a throwaway server: the socket only, nothing forced to disk.
    QFile config(data + QStringLiteral("/postgresql.conf"));
    if (!config.open(QIODevice::Append)) {
        m_error =
            QStringLiteral("cannot add to %1: %2").arg(config.fileName(), config.errorString());
        return;
    }
    config.write(QStringLiteral("\nlisten_addresses = ''\n"
                                "unix_socket_directories = %1\n"
                                "port = %2\n"
                                "fsync = off\n"
                                "full_page_writes = off\n"
                                "synchronous_commit = off\n"
                                "shared_buffers = 16MB\n"
                                "max_connections = 40\n")
                     .arg(quoted(m_dir.path()))
                     .arg(Port)
                     .toUtf8());
    config.close();
    if (!run(QStringLiteral("pg_ctl"),
             {QStringLiteral("--pgdata=") + data,
              QStringLiteral("--log=") + m_dir.filePath(QStringLiteral("server.log")),
              QStringLiteral("--wait"), QStringLiteral("--timeout=300"), QStringLiteral("start")}))
        return;

    // The watchdog waits for the end of its input, which comes when this
    // process closes it or ends, and then stops the server and removes its
    // folder: a test killed by the runner or crashed never runs the folder's
    // own clean-up, and a cluster is some 40 MB.
    QStringList command =
        ::geteuid() == 0
            ? QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=postgres"),
                          QStringLiteral("--regid=postgres"), QStringLiteral("--init-groups")}
            : QStringList{};
    command << QStringLiteral("/bin/sh") << QStringLiteral("-c")
            << QStringLiteral("cat >/dev/null; \"$0\" --pgdata=\"$1\" --mode=immediate --wait "
                              "stop >/dev/null 2>&1; rm -rf \"$2\"")
            << binFolder() + QStringLiteral("/pg_ctl") << data << m_dir.path();
    m_watchdog.setProcessEnvironment(serverEnvironment());
    m_watchdog.setWorkingDirectory(m_dir.path());
    m_watchdog.start(command.takeFirst(), command);
    if (!m_watchdog.waitForStarted(ProgramTimeoutMs)) {
        m_error = QStringLiteral("watchdog did not start: %1").arg(m_watchdog.errorString());
        run(QStringLiteral("pg_ctl"), {QStringLiteral("--pgdata=") + data,
                                       QStringLiteral("--mode=immediate"), QStringLiteral("stop")});
    }
}

void TestServer::stop()
{
    if (m_stopped || m_watchdog.state() == QProcess::NotRunning)
        return;
    m_stopped = true;
    m_watchdog.closeWriteChannel();
    m_watchdog.waitForFinished(ProgramTimeoutMs);
}

QString TestServer::dataFolder() const
{
    return m_dir.filePath(QStringLiteral("data"));
}

bool TestServer::shutDown()
{
    return run(QStringLiteral("pg_ctl"),
               {QStringLiteral("--pgdata=") + dataFolder(), QStringLiteral("--mode=fast"),
                QStringLiteral("--wait"), QStringLiteral("--timeout=300"), QStringLiteral("stop")});
}

bool TestServer::startAgain()
{
    return run(QStringLiteral("pg_ctl"),
               {QStringLiteral("--pgdata=") + dataFolder(),
                QStringLiteral("--log=") + m_dir.filePath(QStringLiteral("server.log")),
                QStringLiteral("--wait"), QStringLiteral("--timeout=300"),
                QStringLiteral("start")});
}

TestServer::~TestServer()
{
    stop();
}

QString TestServer::createDatabase(const QString &owner, const QString &templateDatabase)
{
    const QString name = QStringLiteral("catalogue%1").arg(++m_databases);
    SuperuserConnection connection(*this, QStringLiteral("postgres"));
    connection.exec(
        QStringLiteral("CREATE DATABASE %1 OWNER %2 TEMPLATE %3")
            .arg(name, owner.isEmpty() ? superuser() : owner,
                 templateDatabase.isEmpty() ? QStringLiteral("template0") : templateDatabase));
    return name;
}

QString TestServer::url(const QString &database, const QString &user) const
{
    return QStringLiteral("postgresql://%1@/%2?host=%3&port=%4")
        .arg(user, database, QString::fromLatin1(QUrl::toPercentEncoding(socketFolder(), "/")))
        .arg(Port);
}

void TestServer::exec(const QString &database, const QString &sql) const
{
    SuperuserConnection(*this, database).exec(sql);
}

QString TestServer::runScript(const QString &database, const QString &file,
                              const QStringList &variables) const
{
    QProcess psql;
    psql.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{
        QStringLiteral("--no-psqlrc"),           QStringLiteral("--quiet"),
        QStringLiteral("--set=ON_ERROR_STOP=1"), QStringLiteral("--host=") + socketFolder(),
        QStringLiteral("--port=%1").arg(port()), QStringLiteral("--username=") + superuser(),
        QStringLiteral("--dbname=") + database};
    for (const QString &variable : variables)
        arguments << QStringLiteral("--set=") + variable;
    psql.start(binFolder() + QStringLiteral("/psql"),
               arguments + QStringList{QStringLiteral("--file=") + file});
    if (!psql.waitForFinished(300000) || psql.exitStatus() != QProcess::NormalExit
        || psql.exitCode() != 0)
        return QStringLiteral("psql failed: ") + QString::fromLocal8Bit(psql.readAll());
    return QString();
}

QVariant TestServer::value(const QString &database, const QString &sql) const
{
    const SuperuserConnection connection(*this, database);
    QVariant result;
    {
        QSqlQuery query = connection.exec(sql);
        if (query.next())
            result = query.value(0);
    }
    return result;
}
