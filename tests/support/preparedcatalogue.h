#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

class TestServer;

// A catalogue filled once per test program and handed to every test case as a
// copy of its own, at either location the program knows: a file in a
// temporary folder ("file") or a database on a PostgreSQL server ("server").
//
// The test fills original() (a catalogue file) in initTestCase(), by the
// module or by `velmarident init-db FILE --example`. Its cases get the column
// "location" from addLocations() in initTestCase_data(), and init() takes
// copyAt(location): a copy of the file, or a database the server makes from
// a template holding the original's rows, keys and all. The server is started
// on the first server copy, once for the whole program, and the template made
// then; every further case costs one CREATE DATABASE … TEMPLATE.
class PreparedCatalogue
{
public:
    static QString file() { return QStringLiteral("file"); }
    static QString server() { return QStringLiteral("server"); }

    // The column "location" with the rows "file" and "server".
    static void addLocations();

    // Why a location cannot be used on this machine: empty for a file, and
    // for a server where PostgreSQL is installed. A case skips with it.
    static QString unavailable(const QString &location);

    enum class Start {
        Schema, // original() holds an empty catalogue
        NoFile, // original() does not exist yet (init-db makes it)
    };
    explicit PreparedCatalogue(Start start = Start::Schema);
    ~PreparedCatalogue();

    PreparedCatalogue(const PreparedCatalogue &) = delete;
    PreparedCatalogue &operator=(const PreparedCatalogue &) = delete;

    // The catalogue file to fill before the first copy is taken.
    QString original() const { return m_original; }

    // A new copy of the original at the location, as the program is given it
    // (a file's path or a server address). qFatal when the server does not
    // start although PostgreSQL is installed, or the copy fails.
    QString copyAt(const QString &location);

    // The server of the program; started by the first server copy.
    TestServer *testServer() const { return m_server.get(); }

private:
    QTemporaryDir m_dir;
    QString m_original;
    std::unique_ptr<TestServer> m_server;
    QString m_template;
    int m_copies = 0;
};
