#pragma once

#include "catalogueerror.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// Statements with named parameters written ":Name". The names are taken from the
// text (outside quoted literals) and bound by position, so a name may appear more
// than once. Values are bound with the catalogue's conventions: flags as 0/1
// integers, a null QString as SQL NULL, an empty QString as ''.
namespace SqlStatement {

// Names of the ":Name" markers in order of appearance, without the colon; a name
// used twice is listed twice.
QStringList parameterNames(const QString &sql);

// The text with every ":Name" marker replaced by "?".
QString positionalText(const QString &sql);

// A value as it is handed to the driver (bool becomes 0 or 1).
QVariant toSqlValue(const QVariant &value);

// Prepares and runs the statement with the values of its parameters (looked up
// case-insensitively; a missing value binds NULL). Throws CatalogueError with the
// database's reason and SQLite's extended result code when the statement fails.
QSqlQuery execute(const QSqlDatabase &db, const QString &sql, const QVariantMap &params);

// Runs an INSERT (written without a RETURNING clause) and returns the key the
// catalogue gave the new row. The key comes back from the statement itself
// ("RETURNING <keyColumn>", which both SQLite and the server understand): a
// server has no row ids for the driver's lastInsertId(), and asking for the
// largest key afterwards would race with another workstation's insert.
QVariant insert(const QSqlDatabase &db, const QString &sql, const QVariantMap &params,
                const QString &keyColumn);

// The same for a statement prepared with "RETURNING <key>" and just run: the
// key of the row it added. The statement is finished, so a file's write lock
// is not held by it.
QVariant returnedKey(const QSqlDatabase &db, QSqlQuery &query);

// " RETURNING <keyColumn>", to add to an INSERT.
QString returning(const QString &keyColumn);

// The failure of a statement as the user is told it: a damaged catalogue named
// as such (kind Damaged, SQLite's reason as the detail), a read-only or busy one
// named as such, otherwise the driver's text; with SQLite's extended result code
// to tell refused values apart.
CatalogueError errorOf(const QSqlDatabase &db, const QSqlQuery &query);

// To call after every loop of next(): throws the damaged-catalogue error when
// the read stopped because SQLite failed, not because the rows ran out.
void checkEnd(const QSqlDatabase &db, const QSqlQuery &query);

} // namespace SqlStatement
