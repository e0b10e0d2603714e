#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class TestServer;

// A catalogue of one test case at one of the two locations the program knows:
// a file in a temporary folder ("file"), or a database of its own on a
// PostgreSQL server ("server"). A test class runs the same cases on both by
// giving them the column "location" (addLocations() in initTestCase_data(),
// or in a case's _data()) and making the catalogue in init().
//
// A case's catalogue is a copy, made quickly, of one made once per test
// program: the empty catalogue, or the one a filler wrote (fill(), in
// initTestCase()). A file is copied; the server copies a template database
// holding the same rows, keys and all (CREATE DATABASE … TEMPLATE), far
// quicker than the schema statements and the rows. The server is started by
// the first server catalogue and runs until the test program ends.
class LocatedCatalogue
{
public:
    // The location names used as rows.
    static QString file() { return QStringLiteral("file"); }
    static QString server() { return QStringLiteral("server"); }

    // The column "location" with the rows "file" and "server".
    static void addLocations();

    // Why the location cannot be used on this machine: empty for a file and
    // for a server where PostgreSQL is installed. A case skips with it.
    static QString unavailable(const QString &location);

    // What a case's catalogue holds.
    enum class Content {
        Empty,  // the schema alone
        Filled, // what the filler wrote
    };

    // What the filler is handed.
    enum class Start {
        Schema, // a catalogue file holding the schema, to fill through the module
        NoFile, // the path of a file not made yet (`velmarident init-db` makes it)
    };
    using Filler = std::function<void(const QString &file)>;

    // Writes the catalogue the Filled catalogues of this program are copies
    // of; runs the filler at once (QVERIFY in it fails initTestCase()), and
    // only the first time it is called.
    static void fill(const Filler &filler, Start start = Start::Schema);

    // Makes the case's catalogue; qFatal when it cannot (the server does not
    // start although PostgreSQL is installed, Filled before fill(), a failed copy).
    explicit LocatedCatalogue(const QString &location, Content content = Content::Empty);
    ~LocatedCatalogue();

    LocatedCatalogue(const LocatedCatalogue &) = delete;
    LocatedCatalogue &operator=(const LocatedCatalogue &) = delete;

    // The location as the program is given it: a file's path or a server address.
    QString path() const { return m_path; }
    bool isServer() const { return !m_database.isEmpty(); }
    // The database on the server (empty for a file).
    QString database() const { return m_database; }
    // The folder holding the file (empty for a server).
    QString folder() const { return m_dir ? m_dir->path() : QString(); }

    // The server of this program, started on first use.
    static TestServer &testServer();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_database;
    QString m_path;
};
