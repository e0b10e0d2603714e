#pragma once

#include <QList>
#include <QString>

// Copies a whole catalogue between two locations (file to server, server to
// file, or file to file), keys and all. The source is read in one consistent
// snapshot; the target is written in one transaction that first checks it
// holds no types, then inserts every row and compares the rows and checksum
// of each table with the source's before it commits. Either all of it is
// copied or nothing is.
//
// The checksum of a table is SHA-256 over its rows in key order, each value
// written in one canonical form (integers as numbers, concentrations with 17
// significant digits, texts as they are, NULL as \N), so the same catalogue
// gives the same checksums in a file and on a server.
namespace CatalogueCopy {

struct TableSummary {
    QString table;
    qint64 rows = 0;
    QString checksum; // hexadecimal SHA-256
};

struct Result {
    QList<TableSummary> source;
    QList<TableSummary> target; // empty for a dry run
    // The content fingerprints (cataloguefingerprint.h) of both sides; the
    // target's empty for a dry run. A copy is committed only when they are equal.
    QString sourceFingerprint;
    QString targetFingerprint;
};

// The tables in the order they are copied (parents first).
QStringList tables();

// Copies from one location to another. A target file that does not exist is
// made whole beside its place (TargetWorkFile) and renamed to it at the end,
// so a copy that fails or is killed leaves no file under the target's name; a
// target on a server must hold a catalogue (init-db) without types. With
// dryRun the source is summed up and the target checked, and nothing is
// written. Throws CatalogueError, or FileWriteError when the new file cannot
// be put in place.
Result copy(const QString &from, const QString &to, bool dryRun);

// The summaries of every table of an open catalogue (by connection name).
QList<TableSummary> summarise(const QString &connectionName);

} // namespace CatalogueCopy
