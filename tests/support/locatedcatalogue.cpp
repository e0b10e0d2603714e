#include "locatedcatalogue.h"

#include "serverconnection.h"
#include "testserver.h"

#include <QTest>

namespace {

std::unique_ptr<TestServer> runningServer;

// An empty catalogue made once per server; every test's database is a copy
// of it, which the server makes far quicker than the schema statements.
QString templateDatabase;

} // namespace

void LocatedCatalogue::addLocations()
{
    QTest::addColumn<QString>("location");
    QTest::newRow("file") << file();
    QTest::newRow("server") << server();
}

QString LocatedCatalogue::unavailable(const QString &location)
{
    if (location != server() || !TestServer::binFolder().isEmpty())
        return QString();
    return QStringLiteral("PostgreSQL is not installed (Debian package postgresql): the "
                          "catalogue on a server is not tested");
}

TestServer &LocatedCatalogue::testServer()
{
    if (!runningServer) {
        runningServer = std::make_unique<TestServer>();
        if (!runningServer->isRunning())
            qFatal("the test server did not start: %s", qPrintable(runningServer->error()));
        templateDatabase = runningServer->createDatabase();
        ServerConnection::createCatalogue(runningServer->url(templateDatabase));
    }
    return *runningServer;
}

void LocatedCatalogue::stopServer()
{
    runningServer.reset();
    templateDatabase.clear();
}

LocatedCatalogue::LocatedCatalogue(const QString &location)
{
    if (location == server()) {
        TestServer &server = testServer();
        m_database = server.createDatabase(QString(), templateDatabase);
        m_path = server.url(m_database);
    } else {
        m_file = std::make_unique<TempCatalogue>();
        m_path = m_file->path();
    }
}
