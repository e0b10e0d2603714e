#include "servererror.h"

#include "serverconnection.h"
#include "serverrights.h"

namespace ServerError {

namespace {

QString serverText(const QSqlError &error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

} // namespace

Reason reasonOf(const QString &sqlState)
{
    if (sqlState == QLatin1String("23502") || sqlState == QLatin1String("23505")
        || sqlState == QLatin1String("23514"))
        return Reason::Value;
    if (sqlState == QLatin1String("42501") || sqlState == QLatin1String("25006"))
        return Reason::Right;
    if (sqlState.isEmpty() || sqlState.startsWith(QLatin1String("08"))
        || sqlState == QLatin1String("57P01") || sqlState == QLatin1String("57P02")
        || sqlState == QLatin1String("57P03"))
        return Reason::ConnectionLost;
    return Reason::Other;
}

QString refusedText(const QSqlDatabase &db, const QString &sqlState, const QString &serverText)
{
    const QString login = ServerRights::login(db);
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
    return QStringLiteral("Связь с сервером каталога %1 потеряна: действие не выполнено, каталог "
                          "не изменён. Откройте каталог снова, когда сервер станет доступен.")
        .arg(ServerConnection::locationOf(db));
}

QString statementText(const QSqlDatabase &db, const QSqlError &error)
{
    switch (reasonOf(error.nativeErrorCode())) {
    case Reason::Right:
        return refusedText(db, error.nativeErrorCode(), serverText(error));
    case Reason::ConnectionLost:
        return connectionLostText(db);
    case Reason::Value:
    case Reason::Other:
        break;
    }
    return serverText(error);
}

CatalogueError statementError(const QSqlDatabase &db, const QSqlError &error)
{
    const QString state = error.nativeErrorCode();
    const Reason reason = reasonOf(state);
    const VelmarError::Kind kind =
        reason == Reason::Right ? VelmarError::Kind::ReadOnly : VelmarError::Kind::Catalogue;
    // A lost connection keeps the driver's words as the detail.
    const QString detail = reason == Reason::ConnectionLost ? serverText(error) : QString();
    return CatalogueError::fromServer(statementText(db, error), state, detail, kind);
}

} // namespace ServerError
