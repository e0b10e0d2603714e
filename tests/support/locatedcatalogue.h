#pragma once

#include "tempcatalogue.h"

#include <QString>
#include <memory>

class TestServer;

// An empty catalogue (made by the init-db code) at one of the two locations the
// program knows: a file in a temporary folder ("file"), or a database of its
// own on a PostgreSQL server the test process starts on first use ("server").
// A test class runs the same body on both by giving its cases the column
// "location" (addLocations(), in initTestCase_data() or a case's _data()) and
// making the catalogue in init().
class LocatedCatalogue
{
public:
    // The location names used as rows.
    static QString file() { return QStringLiteral("file"); }
    static QString server() { return QStringLiteral("server"); }

    // The column "location" with the rows "file" and "server".
    static void addLocations();

    // Why the location cannot be used on this machine: empty for a file and
    // for a server where PostgreSQL is installed. A test skips with it.
    static QString unavailable(const QString &location);

    // Makes the catalogue; qFatal when the server does not start although its
    // programs are installed.
    explicit LocatedCatalogue(const QString &location);

    // The location as the program is given it: a file's path or a server address.
    QString path() const { return m_path; }
    bool isServer() const { return !m_database.isEmpty(); }
    // The database on the server (empty for a file).
    QString database() const { return m_database; }
    // The folder holding the file (empty for a server).
    QString folder() const { return m_file ? m_file->folder() : QString(); }

    // The server of this process, started on first use.
    static TestServer &testServer();
    // Stops it (cleanupTestCase()), so its folder is removed with it.
    static void stopServer();

private:
    std::unique_ptr<TempCatalogue> m_file;
    QString m_database;
    QString m_path;
};
