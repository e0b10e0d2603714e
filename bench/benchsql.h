#pragma once

#include "catalogueerror.h"
#include "sqlstatement.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

// Statements of the benchmarks' fillers and baselines, which have nothing to
// do but stop when the catalogue refuses one.

// Runs a prepared statement; qFatal when it fails.
inline void exec(QSqlQuery &query)
{
    if (!query.exec())
        qFatal("%s", qPrintable(query.lastError().text()));
}

// Runs a prepared insert whose text ends in SqlStatement::returning(key) and
// gives the key the catalogue gave the new row. The key is the statement's
// own answer, which a server gives as well as a file (the driver's
// lastInsertId() is SQLite's row id only). The statement is prepared once by
// the caller: preparing each row anew, as SqlStatement::insert() does, costs
// the fillers of hundreds of thousands of rows many seconds more. qFatal when
// the insert fails.
inline int insertedKey(const QSqlDatabase &db, QSqlQuery &query)
{
    exec(query);
    QVariant key;
    try {
        key = SqlStatement::returnedKey(db, query);
    } catch (const CatalogueError &error) {
        qFatal("%s", error.what());
    }
    return key.toInt();
}
