#pragma once

#include "catalogueerror.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// The server's refusals in the program's words, told apart by the SQLSTATE the
// server gives with each (QSqlError::nativeErrorCode() of Qt's driver):
// - a required, unique or checked value (23502, 23505, 23514) is the file's
//   "empty or repeated value" (CatalogueError::isEmptyOrRepeatedValue());
// - a missing right (42501) or a server that takes no writes (25006) says that
//   the server refused the change for this login (kind ReadOnly);
// - a lock not granted within lock_timeout (55P03) or a statement stopped
//   at statement_timeout (57014), both set from the busy timeout, is the
//   file's busy catalogue: another program's write did not end in time;
// - a lost connection (class 08, the server shutting down: 57P01 to 57P03, or
//   no SQLSTATE at all, which the driver gives when the connection broke
//   before an answer came) says so, and that nothing was changed;
// - anything else is the server's own message, as a file's other refusals
//   are SQLite's.
namespace ServerError {

enum class Reason { Value, Right, Busy, ConnectionLost, Other };

Reason reasonOf(const QString &sqlState);

// What the refused statement did: a read (SELECT) or a change.
enum class Statement { Change, Read };

// "Сервер отказал пользователю <login> в изменении каталога <address>: ...",
// the reason after the colon told by the SQLSTATE (42501 or 25006); for a
// read, "... в чтении каталога <address>: у этого входа нет права читать
// каталог."
QString refusedText(const QSqlDatabase &db, const QString &sqlState, const QString &serverText,
                    Statement statement = Statement::Change);

// "Связь с сервером каталога <address> потеряна: ..."
QString connectionLostText(const QSqlDatabase &db);

// The text to show for a failed statement.
QString statementText(const QSqlDatabase &db, const QSqlError &error,
                      Statement statement = Statement::Change);

// The failure of a statement, with its SQLSTATE and the kind that goes with it.
CatalogueError statementError(const QSqlDatabase &db, const QSqlError &error,
                              Statement statement = Statement::Change);

// Read for a statement that begins with SELECT, Change otherwise.
Statement statementOf(const QString &sql);

} // namespace ServerError
