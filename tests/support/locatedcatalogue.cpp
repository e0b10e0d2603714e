#include "locatedcatalogue.h"

#include "cataloguecopy.h"
#include "catalogueerror.h"
#include "catalogueschema.h"
#include "serverconnection.h"
#include "testserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// A catalogue made once per program, which every case's catalogue copies.
struct Original {
    QString file;     // empty until made
    QString database; // its template on the server, made by the first server copy
};

// What the program's catalogues are copied from, and the server; all of it
// goes when the application does.
struct Originals {
    QTemporaryDir folder;
    Original empty;
    Original filled;
    std::unique_ptr<TestServer> server;
};

std::unique_ptr<Originals> originals;

void release()
{
    originals.reset();
}

Originals &state()
{
    if (!originals) {
        originals = std::make_unique<Originals>();
        if (!originals->folder.isValid())
            qFatal("no temporary folder: %s", qPrintable(originals->folder.errorString()));
        qAddPostRoutine(release);
    }
    return *originals;
}

// The file's usual name, in a folder of its own under the originals' folder.
QString originalPath(const QString &folderName)
{
    const QString folder = state().folder.filePath(folderName);
    if (!QDir().mkpath(folder))
        qFatal("cannot make %s", qPrintable(folder));
    return folder + QStringLiteral("/velmarbase2.db");
}

// The original's template database on the server: an empty catalogue made
// by the init-db code, with the original file's rows copied in when filled.
QString templateOf(Original &original, bool filled)
{
    if (!original.database.isEmpty())
        return original.database;
    TestServer &server = LocatedCatalogue::testServer();
    const QString database = server.createDatabase();
    const QString url = server.url(database);
    try {
        ServerConnection::createCatalogue(url);
        if (filled)
            CatalogueCopy::copy(original.file, url, false);
    } catch (const CatalogueError &error) {
        qFatal("cannot make the test server's template catalogue: %s", error.what());
    }
    original.database = database;
    return database;
}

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
    Originals &s = state();
    if (!s.server) {
        s.server = std::make_unique<TestServer>();
        if (!s.server->isRunning())
            qFatal("the test server did not start: %s", qPrintable(s.server->error()));
    }
    return *s.server;
}

void LocatedCatalogue::fill(const Filler &filler, Start start)
{
    Original &filled = state().filled;
    if (!filled.file.isEmpty())
        return;
    filled.file = originalPath(QStringLiteral("filled"));
    if (start == Start::Schema)
        CatalogueSchema::createFile(filled.file);
    filler(filled.file);
}

LocatedCatalogue::LocatedCatalogue(const QString &location, Content content)
{
    Originals &s = state();
    const bool filled = content == Content::Filled;
    Original &original = filled ? s.filled : s.empty;
    if (filled && original.file.isEmpty())
        qFatal("a filled catalogue was asked for before LocatedCatalogue::fill()");

    if (location == server()) {
        TestServer &server = testServer();
        m_database = server.createDatabase(QString(), templateOf(original, filled));
        m_path = server.url(m_database);
        return;
    }

    if (original.file.isEmpty()) {
        original.file = originalPath(QStringLiteral("empty"));
        CatalogueSchema::createFile(original.file);
    }
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid())
        qFatal("no temporary folder: %s", qPrintable(m_dir->errorString()));
    m_path = m_dir->filePath(QStringLiteral("velmarbase2.db"));
    if (!QFile::copy(original.file, m_path))
        qFatal("cannot copy %s to %s", qPrintable(original.file), qPrintable(m_path));
}

LocatedCatalogue::~LocatedCatalogue() = default;
