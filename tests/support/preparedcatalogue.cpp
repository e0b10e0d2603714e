#include "preparedcatalogue.h"

#include "cataloguecopy.h"
#include "catalogueerror.h"
#include "catalogueschema.h"
#include "serverconnection.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QTest>

void PreparedCatalogue::addLocations()
{
    QTest::addColumn<QString>("location");
    QTest::newRow("file") << file();
    QTest::newRow("server") << server();
}

QString PreparedCatalogue::unavailable(const QString &location)
{
    if (location != server() || !TestServer::binFolder().isEmpty())
        return QString();
    return QStringLiteral("PostgreSQL is not installed (Debian package postgresql): the "
                          "catalogue on a server is not tested");
}

PreparedCatalogue::PreparedCatalogue(Start start)
    : m_original(m_dir.filePath(QStringLiteral("velmarbase2.db")))
{
    if (!m_dir.isValid())
        qFatal("no temporary folder: %s", qPrintable(m_dir.errorString()));
    if (start == Start::Schema)
        CatalogueSchema::createFile(m_original);
}

PreparedCatalogue::~PreparedCatalogue() = default;

QString PreparedCatalogue::copyAt(const QString &location)
{
    const int number = ++m_copies;
    if (location == file()) {
        // Each copy in a folder of its own under the file's usual name.
        const QString folder = m_dir.filePath(QStringLiteral("copy%1").arg(number));
        const QString path = folder + QStringLiteral("/velmarbase2.db");
        if (!QDir().mkpath(folder) || !QFile::copy(m_original, path))
            qFatal("cannot copy %s to %s", qPrintable(m_original), qPrintable(path));
        return path;
    }

    if (!m_server) {
        m_server = std::make_unique<TestServer>();
        if (!m_server->isRunning())
            qFatal("the test server did not start: %s", qPrintable(m_server->error()));
        m_template = m_server->createDatabase();
        const QString url = m_server->url(m_template);
        try {
            ServerConnection::createCatalogue(url);
            CatalogueCopy::copy(m_original, url, false);
        } catch (const CatalogueError &error) {
            qFatal("cannot copy %s onto the test server: %s", qPrintable(m_original), error.what());
        }
    }
    // A copy of the template is made by the server from its files, far quicker
    // than the schema statements and the rows.
    const QString database = QStringLiteral("case%1").arg(number);
    m_server->exec(QStringLiteral("postgres"),
                   QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(database, m_template));
    return m_server->url(database);
}
