#pragma once

#include <QSqlDatabase>

// Keeps one view of the catalogue for a series of reads: every statement run on
// the connection while it lives sees the catalogue as it stood at the first
// one, whatever other programs commit meanwhile. A comparison reads a type's
// grades, their components and their ratios in separate statements; without
// one view, an editor's commit between two of them gives grades that never
// existed (components of the old type with none of its ratios).
//
// A file gets a plain read transaction (SQLite's deferred BEGIN), a server a
// REPEATABLE READ one. Within a transaction that is already open the reads
// simply join it. Writing is not its job: what is written meanwhile is
// committed at the end all the same, so nothing is lost silently.
class ReadSnapshot
{
public:
    // Throws CatalogueError when the transaction cannot be begun.
    explicit ReadSnapshot(const QSqlDatabase &db);
    ~ReadSnapshot();

    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

    // Whether a server connection is inside a transaction already (false for a file).
    static bool serverInTransaction(const QSqlDatabase &db);

private:
    QSqlDatabase m_db;
    bool m_begun = false;
};
