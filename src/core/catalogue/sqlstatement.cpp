#include "sqlstatement.h"

#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "servererror.h"
#include "serverschema.h"

#include <QSqlError>

namespace SqlStatement {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Walks the text, calling onMarker(start, length) for every ":Name" outside quotes.
template <typename F> void scanMarkers(const QString &sql, F onMarker)
{
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        if (c != QLatin1Char(':') || i + 1 >= sql.size() || !isNameStart(sql.at(i + 1)))
            continue;
        if (i > 0 && (sql.at(i - 1) == QLatin1Char(':') || isNameChar(sql.at(i - 1))))
            continue;
        int end = i + 1;
        while (end < sql.size() && isNameChar(sql.at(end)))
            ++end;
        onMarker(i, end - i);
        i = end - 1;
    }
}

} // namespace

CatalogueError errorOf(const QSqlDatabase &db, const QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    if (CatalogueConnection::isDamage(error))
        return CatalogueConnection::damagedError(db, error);
    if (ServerSchema::isServer(db))
        return ServerError::statementError(db, error, ServerError::statementOf(query.lastQuery()));
    return CatalogueError(CatalogueConnection::statementError(db, error),
                          error.nativeErrorCode().toInt());
}

void checkEnd(const QSqlDatabase &db, const QSqlQuery &query)
{
    // The driver ends a read the same way whether the rows ran out or SQLite
    // failed on a page: only the error tells them apart. A read cut short is
    // a damaged catalogue, never a shorter list.
    if (query.lastError().isValid())
        throw CatalogueConnection::damagedError(db, query.lastError());
}

QStringList parameterNames(const QString &sql)
{
    QStringList names;
    scanMarkers(sql, [&](int start, int length) { names << sql.mid(start + 1, length - 1); });
    return names;
}

QString positionalText(const QString &sql)
{
    QString text;
    int copied = 0;
    scanMarkers(sql, [&](int start, int length) {
        text += QStringView(sql).mid(copied, start - copied);
        text += QLatin1Char('?');
        copied = start + length;
    });
    text += QStringView(sql).mid(copied);
    return text;
}

QVariant toSqlValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return QVariant(value.toBool() ? 1 : 0);
    return value;
}

QSqlQuery execute(const QSqlDatabase &db, const QString &sql, const QVariantMap &params)
{
    QVariantMap lowered;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        lowered.insert(it.key().toLower(), it.value());

    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(positionalText(sql)))
        throw errorOf(db, query);
    const QStringList names = parameterNames(sql);
    for (int i = 0; i < names.size(); ++i)
        query.bindValue(i, toSqlValue(lowered.value(names.at(i).toLower())));
    if (!query.exec())
        throw errorOf(db, query);
    return query;
}

QString returning(const QString &keyColumn)
{
    return QStringLiteral(" RETURNING ") + keyColumn;
}

QVariant returnedKey(const QSqlDatabase &db, QSqlQuery &query)
{
    if (!query.next()) {
        if (query.lastError().isValid())
            throw errorOf(db, query);
        throw CatalogueError(QStringLiteral("Запись добавлена, но её ключ не получен."));
    }
    const QVariant key = query.value(0);
    query.finish();
    return key;
}

QVariant insert(const QSqlDatabase &db, const QString &sql, const QVariantMap &params,
                const QString &keyColumn)
{
    QSqlQuery query = execute(db, sql + returning(keyColumn), params);
    return returnedKey(db, query);
}

} // namespace SqlStatement
