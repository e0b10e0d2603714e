/*
 * Turns a failed PostgreSQL statement's SQLSTATE, taken from QSqlError::nativeErrorCode(), into
 * the text and the CatalogueError the program shows. statementError() classifies the code with
 * reasonOf() and has statementText() pick the wording: refusedText() for a missing right or a
 * read-only server, connectionLostText() for a broken connection, the busy text for a lock or
 * statement timeout, and otherwise the server's own message tidied by serverText(). The login is
 * read from ServerRights and the wait from ServerWatchdog, so what each says about the connection
 * shapes the text.
 */
#include "servererror.h"

#include "catalogueconnection.h"
#include "serverconnection.h"
#include "serverrights.h"
#include "serverwatchdog.h"

namespace ServerError {

namespace {

// The server's own words on one line: Qt's driver puts the SQLSTATE on a
// line of its own after them ("ERROR:  …\n(42501)"), which a message box or
// a tool's error line shows as a stray "(42501))".
QString serverText(const QSqlError &error)
{
    // The server's message comes first; the driver's general text is used only when the server
    // gave none.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    // Example: text "ERROR:  permission denied\n(42501)" with state 42501 gives stateLine
    // "\n(42501)", which is chopped off. With no state, stateLine would be "\n()", so nothing is
    // chopped.
    const QString state = error.nativeErrorCode();
    const QString stateLine = QStringLiteral("\n(%1)").arg(state);
    if (!state.isEmpty() && text.endsWith(stateLine))
        text.chop(stateLine.size());
    // Other line breaks and runs of spaces become single spaces, so "ERROR:  x" reads "ERROR: x".
    return text.simplified();
}

} // namespace

// Codes are compared exactly, except that any code in class 08 counts as a lost connection.
// Example: "08006" gives ConnectionLost, while "40001" gives Other.
Reason reasonOf(const QString &sqlState)
{
    if (sqlState == QLatin1String("23502") || sqlState == QLatin1String("23505")
        || sqlState == QLatin1String("23514"))
        return Reason::Value;
    if (sqlState == QLatin1String("42501") || sqlState == QLatin1String("25006"))
        return Reason::Right;
    // lock_not_available (lock_timeout) and query_canceled (statement_timeout;
    // the program never cancels a statement itself).
    if (sqlState == QLatin1String("55P03") || sqlState == QLatin1String("57014"))
        return Reason::Busy;
    // An empty code is taken as a lost connection, not as Other.
    if (sqlState.isEmpty() || sqlState.startsWith(QLatin1String("08"))
        || sqlState == QLatin1String("57P01") || sqlState == QLatin1String("57P02")
        || sqlState == QLatin1String("57P03"))
        return Reason::ConnectionLost;
    return Reason::Other;
}

// The login falls back to the connection's user name when ServerRights never asked. The server's
// words are added in parentheses only when there are any.
QString refusedText(const QSqlDatabase &db, const QString &sqlState, const QString &serverText,
                    Statement statement)
{
    const QString login = ServerRights::login(db);
    // Only 42501 on a read gets the read wording. A 25006 on a read falls through to the change
    // wording.
    if (statement == Statement::Read && sqlState == QLatin1String("42501")) {
        // A login that lost even the right to read (IT took it away while the
        // program runs): not a refused change.
        const QString text =
            QStringLiteral("Сервер отказал пользователю %1 в чтении каталога %2: у этого входа "
                           "нет права читать каталог.")
                .arg(login.isEmpty() ? db.userName() : login, ServerConnection::locationOf(db));
        return serverText.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, serverText);
    }
    // 25006 names the read-only server. Any other code, 42501 included, names the missing right.
    const QString why = sqlState == QLatin1String("25006")
                            ? QStringLiteral("сервер сейчас принимает только чтение")
                            : QStringLiteral("у этого входа нет права изменять каталог");
    const QString text =
        QStringLiteral("Сервер отказал пользователю %1 в изменении каталога %2: "
                       "%3. Изменение не сохранено.")
            .arg(login.isEmpty() ? db.userName() : login, ServerConnection::locationOf(db), why);
    return serverText.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, serverText);
}

QString connectionLostText(const QSqlDatabase &db)
{
    // When the watchdog cut the connection, its text, which tells how long it waited, replaces the
    // generic one.
    if (const int waited = ServerWatchdog::brokenAfterMs(db); waited > 0)
        return ServerWatchdog::brokenText(ServerConnection::locationOf(db), waited);
    return QStringLiteral("Связь с сервером каталога %1 потеряна: действие не выполнено, каталог "
                          "не изменён. Откройте каталог снова, когда сервер станет доступен.")
        .arg(ServerConnection::locationOf(db));
}

QString statementText(const QSqlDatabase &db, const QSqlError &error, Statement statement)
{
    // Value and Other both fall through to the server's own words after the switch.
    switch (reasonOf(error.nativeErrorCode())) {
    case Reason::Right:
        return refusedText(db, error.nativeErrorCode(), serverText(error), statement);
    case Reason::ConnectionLost:
        return connectionLostText(db);
    case Reason::Busy:
        return QStringLiteral("%1 (%2)").arg(CatalogueConnection::busyText(), serverText(error));
    case Reason::Value:
    case Reason::Other:
        break;
    }
    return serverText(error);
}

CatalogueError statementError(const QSqlDatabase &db, const QSqlError &error, Statement statement)
{
    const QString state = error.nativeErrorCode();
    const Reason reason = reasonOf(state);
    // Example: 42501 or 25006 on a Change gives ReadOnly. The same code on a Read, or any other
    // reason, gives Catalogue.
    const VelmarError::Kind kind = reason == Reason::Right && statement == Statement::Change
                                       ? VelmarError::Kind::ReadOnly
                                       : VelmarError::Kind::Catalogue;
    // A lost connection keeps the driver's words as the detail.
    const QString detail = reason == Reason::ConnectionLost ? serverText(error) : QString();
    // The raw SQLSTATE goes along with the text, so callers can tell reasons apart later.
    return CatalogueError::fromServer(statementText(db, error, statement), state, detail, kind);
}

Statement statementOf(const QString &sql)
{
    // Leading whitespace is ignored and case does not matter: "  select 1" is a Read. A statement
    // starting with WITH counts as a Change.
    return sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)
               ? Statement::Read
               : Statement::Change;
}

} // namespace ServerError
