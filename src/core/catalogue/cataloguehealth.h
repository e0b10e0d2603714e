#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A health check of a catalogue for monitoring: it is opened without being
// changed (an older one is not upgraded), and looked at from four sides:
// - its schema: the version against the program's, every table, column and
//   trigger the program uses;
// - the login's rights: reading every table the program reads; on a server
//   the rights to change the catalogue all there or all missing;
// - its integrity: SQLite's quick_check of a file; on both, ratios whose ends
//   belong to another grade and rows whose grade or type is gone; on a server
//   key sequences behind the keys already used (the next insert would fail);
//   the audit trail's rows of known actions;
// - what it holds: revision and content fingerprint.
namespace CatalogueHealth {

struct Report {
    QString location;               // a file's full path, or the server address
    int schemaVersion = 0;          // 0 when the catalogue could not be opened
    int programVersion = 0;         // the version this program works with
    std::optional<qint64> revision; // none for a catalogue keeping none
    QString fingerprint;            // empty when it could not be read
    QString login;                  // the server's login, or this user's
    bool mayWrite = false;
    QStringList problems; // one sentence each; none when healthy

    bool healthy() const { return problems.isEmpty(); }
};

// Examines the catalogue at location (a file or a server address). Never
// throws: what goes wrong is a problem of the report.
Report examine(const QString &location, int busyTimeoutMs);

} // namespace CatalogueHealth
