#include "tresultset.h"

#include "catalogueerror.h"
#include "serverschema.h"
#include "sqlstatement.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool sameValue(const QVariant &stored, const QVariant &wanted, Qt::CaseSensitivity cs)
{
    if (stored.isNull() || wanted.isNull())
        return stored.isNull() && wanted.isNull();
    if (isNumber(stored) && isNumber(wanted))
        return stored.toDouble() == wanted.toDouble();
    return QString::compare(stored.toString(), wanted.toString(), cs) == 0;
}

} // namespace

TResultSet::TResultSet(const QString &connectionName, const QString &name, QObject *parent)
    : QObject(parent)
    , m_connectionName(connectionName)
    , m_name(name)
{
}

void TResultSet::setSql(const QString &sql)
{
    m_sql = sql;
    m_paramNames = SqlStatement::parameterNames(sql);
    m_params.clear();
}

QStringList TResultSet::parameterNames() const
{
    return m_paramNames;
}

void TResultSet::setParam(const QString &name, const QVariant &value)
{
    m_params.insert(name.toLower(), value);
}

QVariant TResultSet::param(const QString &name) const
{
    return m_params.value(name.toLower());
}

void TResultSet::setUpdateTarget(const QString &table, const QString &keyColumn,
                                 const QStringList &writableColumns)
{
    m_table = table;
    m_keyColumn = keyColumn;
    m_targetColumns.clear();
    m_writable.clear();
    for (const QString &column : writableColumns)
        m_writable << column.toLower();
}

// --- Notifications ---------------------------------------------------------

template <typename Change>
void TResultSet::notifyAround(void (TResultSet::*before)(), void (TResultSet::*after)(),
                              Change change)
{
    const bool notify = m_disableCount == 0;
    if (notify)
        (this->*before)();
    try {
        change();
    } catch (...) {
        if (notify)
            (this->*after)();
        throw;
    }
    if (notify)
        (this->*after)();
}

template <typename Change>
void TResultSet::notifyRowAround(void (TResultSet::*before)(int), void (TResultSet::*after)(int),
                                 int row, Change change)
{
    const bool notify = m_disableCount == 0;
    if (notify)
        (this->*before)(row);
    change();
    if (notify)
        (this->*after)(row);
}

void TResultSet::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

// --- Opening ---------------------------------------------------------------

void TResultSet::clearSnapshot()
{
    m_state = State::Inactive;
    m_rows.clear();
    m_fields.clear();
    m_buffer.clear();
    m_modified.clear();
    m_current = -1;
    m_eof = m_bof = true;
}

void TResultSet::runStatement()
{
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    clearSnapshot();

    QSqlQuery query = SqlStatement::execute(db, m_sql, m_params);
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        m_fields << record.fieldName(i);
    while (query.next()) {
        Row row(m_fields.size());
        for (int i = 0; i < m_fields.size(); ++i)
            row[i] = query.value(i);
        m_rows.push_back(std::move(row));
    }
    // A read cut short by a damaged page is an error, never a shorter list:
    // the set stays closed.
    try {
        SqlStatement::checkEnd(db, query);
    } catch (...) {
        clearSnapshot();
        throw;
    }
    query.finish();
    m_state = State::Browse;
}

void TResultSet::reread()
{
    const State before = m_state;
    try {
        notifyAround(&TResultSet::aboutToReset, &TResultSet::dataReset, [this] { runStatement(); });
    } catch (...) {
        if (before != m_state)
            emit stateChanged(m_state);
        throw;
    }
    if (before != m_state)
        emit stateChanged(m_state);
}

void TResultSet::rereadReconnecting()
{
    try {
        reread();
    } catch (const CatalogueError &error) {
        // The pair of notifications is over and the set closed: the wait for
        // the server sees a consistent (empty) set.
        if (!m_connectionHandler
            || m_connectionHandler(error) != ServerReconnect::Outcome::Reconnected)
            throw;
        reread();
    }
}

void TResultSet::throwIfEditKept() const
{
    if (m_keptBecause && (m_state == State::Edit || m_state == State::Insert))
        throw *m_keptBecause;
}

void TResultSet::open()
{
    if (isActive())
        return;
    rereadReconnecting();
    setCurrent(m_rows.empty() ? -1 : 0, true);
}

void TResultSet::close()
{
    if (!isActive())
        return;
    notifyAround(&TResultSet::aboutToReset, &TResultSet::dataReset, [this] { clearSnapshot(); });
    emit stateChanged(m_state);
}

void TResultSet::requery()
{
    // A refused post was reported and reverted by the handler; the re-read
    // goes on. Without a handler the refusal is thrown from here.
    checkBrowseMode();
    throwIfEditKept();
    rereadReconnecting();
    setCurrent(m_rows.empty() ? -1 : 0, true);
}

void TResultSet::refresh()
{
    if (!isActive()) {
        open();
        return;
    }
    // As in requery(); an appended row that is stored now keeps its place,
    // since its key is known.
    checkBrowseMode();
    throwIfEditKept();
    const int oldRow = m_current;
    const int keyIndex = m_keyColumn.isEmpty() ? -1 : fieldIndex(m_keyColumn);
    const QVariant oldKey = (oldRow >= 0 && keyIndex >= 0) ? m_rows[oldRow][keyIndex] : QVariant();
    rereadReconnecting();

    // The statement may have changed: find the key column again.
    const int newKeyIndex = m_keyColumn.isEmpty() ? -1 : fieldIndex(m_keyColumn);
    int row = -1;
    if (newKeyIndex >= 0 && !oldKey.isNull()) {
        for (int i = 0; i < int(m_rows.size()); ++i) {
            if (sameValue(m_rows[i][newKeyIndex], oldKey, Qt::CaseSensitive)) {
                row = i;
                break;
            }
        }
    }
    const bool sameRow = row >= 0;
    if (row < 0)
        row = m_rows.empty() ? -1 : qBound(0, oldRow, int(m_rows.size()) - 1);
    // Staying on the same row is not a scroll; landing elsewhere is.
    const bool moved = !sameRow;
    setCurrent(row, moved);
}

void TResultSet::setCurrent(int row, bool notifyScroll)
{
    m_current = row;
    m_eof = m_bof = m_rows.empty();
    notifyCurrent();
    if (notifyScroll)
        emit afterScroll();
}

// --- Navigation ------------------------------------------------------------

bool TResultSet::first()
{
    if (!isActive() || !checkBrowseMode())
        return false;
    setCurrent(m_rows.empty() ? -1 : 0, true);
    m_bof = true;
    return !m_rows.empty();
}

bool TResultSet::last()
{
    if (!isActive() || !checkBrowseMode())
        return false;
    setCurrent(int(m_rows.size()) - 1, true);
    m_eof = true;
    return !m_rows.empty();
}

bool TResultSet::next()
{
    if (!isActive() || !checkBrowseMode())
        return false;
    if (m_current + 1 >= int(m_rows.size())) {
        m_eof = true;
        return false;
    }
    setCurrent(m_current + 1, true);
    return true;
}

bool TResultSet::prior()
{
    if (!isActive() || !checkBrowseMode())
        return false;
    if (m_current <= 0) {
        m_bof = true;
        return false;
    }
    setCurrent(m_current - 1, true);
    return true;
}

bool TResultSet::setRecNo(int recNo)
{
    if (!isActive() || recNo < 1 || recNo > int(m_rows.size()))
        return false;
    if (recNo - 1 == m_current)
        return true;
    if (!checkBrowseMode())
        return false;
    // Reverting a refused append removed the last row; the asked row may be gone.
    if (recNo > int(m_rows.size()))
        return false;
    setCurrent(recNo - 1, true);
    return true;
}

bool TResultSet::locate(const QString &field, const QVariant &value, Qt::CaseSensitivity cs)
{
    if (!isActive())
        return false;
    const int column = fieldIndexOrThrow(field);
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (sameValue(m_rows[i][column], value, cs)) {
            if (!checkBrowseMode())
                return false;
            setCurrent(i, true);
            return true;
        }
    }
    return false;
}

// --- Reading ---------------------------------------------------------------

int TResultSet::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (QString::compare(m_fields.at(i), field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TResultSet::fieldIndexOrThrow(const QString &field) const
{
    const int index = fieldIndex(field);
    if (index < 0)
        throw CatalogueError(QStringLiteral("%1: поле '%2' не найдено").arg(m_name, field));
    return index;
}

QVariant TResultSet::value(const QString &field) const
{
    const int column = fieldIndexOrThrow(field);
    if (m_current < 0)
        return QVariant();
    return valueAt(m_current, column);
}

int TResultSet::asInt(const QString &field) const
{
    return value(field).toInt();
}

double TResultSet::asDouble(const QString &field) const
{
    return value(field).toDouble();
}

QString TResultSet::asString(const QString &field) const
{
    const QVariant v = value(field);
    return v.isNull() ? QString() : v.toString();
}

bool TResultSet::asBool(const QString &field) const
{
    const QVariant v = value(field);
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
               || v.toInt() != 0;
    return v.toInt() != 0;
}

bool TResultSet::isNull(const QString &field) const
{
    return value(field).isNull();
}

QVariant TResultSet::valueAt(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= m_fields.size())
        return QVariant();
    if (row == m_current && (m_state == State::Edit || m_state == State::Insert))
        return m_buffer.value(column);
    return m_rows[row][column];
}

QVariant TResultSet::valueAt(int row, const QString &field) const
{
    return valueAt(row, fieldIndexOrThrow(field));
}

// --- Editing ---------------------------------------------------------------

bool TResultSet::isColumnWritable(int column) const
{
    if (m_table.isEmpty() || column < 0 || column >= m_fields.size())
        return false;
    return m_writable.contains(m_fields.at(column).toLower());
}

void TResultSet::edit()
{
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (!isActive())
        throw CatalogueError(QStringLiteral("%1: набор данных закрыт").arg(m_name));
    if (m_current < 0) {
        append();
        return;
    }
    m_buffer = m_rows[m_current];
    m_modified.clear();
    setState(State::Edit);
}

bool TResultSet::append()
{
    if (!isActive())
        throw CatalogueError(QStringLiteral("%1: набор данных закрыт").arg(m_name));
    if (!checkBrowseMode())
        return false;
    m_insertReturnRow = m_current;
    const int row = int(m_rows.size());
    notifyRowAround(&TResultSet::aboutToInsertRow, &TResultSet::rowInserted, row,
                    [&] { m_rows.push_back(Row(m_fields.size())); });
    m_buffer = Row(m_fields.size());
    m_modified.clear();
    m_current = row;
    setState(State::Insert);
    setCurrent(row, true);
    return true;
}

void TResultSet::setValue(const QString &field, const QVariant &value)
{
    const int column = fieldIndexOrThrow(field);
    if (!isColumnWritable(column))
        throw CatalogueError(QStringLiteral("%1: поле '%2' только для чтения").arg(m_name, field));
    if (m_state == State::Browse)
        edit();
    if (m_state != State::Edit && m_state != State::Insert)
        throw CatalogueError(QStringLiteral("%1: набор данных закрыт").arg(m_name));
    QVariant stored = value;
    // A cleared text cell holds null, so a required column rejects it on post.
    if (stored.typeId() == QMetaType::QString && stored.toString().isEmpty())
        stored = QVariant();
    m_buffer[column] = stored;
    m_modified.insert(column);
    notifyRow(m_current);
}

bool TResultSet::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return true;
    try {
        if (m_state == State::Edit)
            postUpdate();
        else
            postInsert();
    } catch (const CatalogueError &error) {
        if (m_connectionHandler && error.kind() != VelmarError::Kind::Conflict) {
            switch (m_connectionHandler(error)) {
            case ServerReconnect::Outcome::Reconnected:
                m_keptBecause.reset();
                return post();
            case ServerReconnect::Outcome::StillLost:
                m_keptBecause = std::make_shared<CatalogueError>(error);
                return false;
            case ServerReconnect::Outcome::NotLost:
                break;
            }
        }
        if (error.kind() == VelmarError::Kind::Conflict) {
            // The row is gone: the edit has nothing to go to. The set is read
            // again, so it shows what the catalogue holds, then the error is
            // reported.
            cancel();
            refresh();
            if (!m_postErrorHandler)
                throw;
            m_postErrorHandler(*this, error);
            return false;
        }
        if (!m_postErrorHandler)
            throw;
        m_postErrorHandler(*this, error);
        cancel();
        return false;
    }
    m_keptBecause.reset();
    m_rows[m_current] = m_buffer;
    m_buffer.clear();
    m_modified.clear();
    setState(State::Browse);
    notifyRow(m_current);
    return true;
}

QString TResultSet::unchangedCondition(const QSqlDatabase &db, QVariantMap &params)
{
    if (m_targetColumns.isEmpty()) {
        if (ServerSchema::isServer(db)) {
            for (const QString &column : ServerSchema::columnsOf(db, m_table))
                m_targetColumns << column.toLower();
        } else {
            const QSqlRecord record = db.record(m_table);
            for (int i = 0; i < record.count(); ++i)
                m_targetColumns << record.fieldName(i).toLower();
        }
        // A server lists no columns of a table the login may not touch: the
        // statement then goes by key alone and the server's refusal is the answer.
    }
    const int keyIndex = fieldIndexOrThrow(m_keyColumn);
    const Row &read = m_rows[m_current];
    params.insert(QStringLiteral("Key__"), read.at(keyIndex));
    QString condition = QStringLiteral("%1=:Key__").arg(m_keyColumn);
    const QString same = ServerSchema::sameValueOperator(db);
    for (int column = 0; column < m_fields.size(); ++column) {
        if (column == keyIndex || !m_targetColumns.contains(m_fields.at(column).toLower()))
            continue;
        const QString marker = QStringLiteral("Was__%1").arg(column);
        condition += QStringLiteral(" AND %1 %2 :%3").arg(m_fields.at(column), same, marker);
        params.insert(marker, read.at(column));
    }
    return condition;
}

CatalogueError TResultSet::conflictOf(const QSqlDatabase &db, const QVariant &key) const
{
    QSqlQuery query = SqlStatement::execute(
        db, QStringLiteral("SELECT 1 FROM %1 WHERE %2=:Key__").arg(m_table, m_keyColumn),
        {{QStringLiteral("Key__"), key}});
    const bool present = query.next();
    SqlStatement::checkEnd(db, query);
    return present ? CatalogueError::rowChanged() : CatalogueError::rowGone();
}

void TResultSet::postUpdate()
{
    QStringList assignments;
    QVariantMap params;
    for (int column = 0; column < m_fields.size(); ++column) {
        if (!m_modified.contains(column))
            continue;
        const QString field = m_fields.at(column);
        assignments << QStringLiteral("%1=:%1").arg(field);
        params.insert(field, m_buffer.at(column));
    }
    if (assignments.isEmpty())
        return;
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    const QString condition = unchangedCondition(db, params);
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(m_table, assignments.join(QLatin1Char(',')), condition);
    const QVariant key = params.value(QStringLiteral("Key__"));
    if (SqlStatement::execute(db, sql, params).numRowsAffected() == 0)
        throw conflictOf(db, key);
    // The snapshot keeps the values as stored, which the next change compares.
    readBack(db, key);
}

void TResultSet::removeCurrent()
{
    if (m_table.isEmpty() || m_current < 0)
        throw CatalogueError(QStringLiteral("%1: нет записи для удаления").arg(m_name));
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QVariantMap params;
    const QString condition = unchangedCondition(db, params);
    const QVariant key = params.value(QStringLiteral("Key__"));
    if (SqlStatement::execute(db, QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_table, condition),
                              params)
            .numRowsAffected()
        == 0)
        throw conflictOf(db, key);
}

void TResultSet::readBack(const QSqlDatabase &db, const QVariant &key)
{
    QStringList readable;
    const int keyIndex = fieldIndex(m_keyColumn);
    for (int column = 0; column < m_fields.size(); ++column) {
        if (column == keyIndex || isColumnWritable(column)
            || m_targetColumns.contains(m_fields.at(column).toLower()))
            readable << m_fields.at(column);
    }
    QSqlQuery query =
        SqlStatement::execute(db,
                              QStringLiteral("SELECT %1 FROM %2 WHERE %3=:Key__")
                                  .arg(readable.join(QLatin1Char(',')), m_table, m_keyColumn),
                              {{QStringLiteral("Key__"), key}});
    if (query.next()) {
        for (int i = 0; i < readable.size(); ++i)
            m_buffer[fieldIndex(readable.at(i))] = query.value(i);
    }
    SqlStatement::checkEnd(db, query);
    query.finish();
}

void TResultSet::postInsert()
{
    QStringList columns;
    QStringList markers;
    QVariantMap params;
    for (int column = 0; column < m_fields.size(); ++column) {
        if (!m_modified.contains(column))
            continue;
        const QString field = m_fields.at(column);
        columns << field;
        markers << QLatin1Char(':') + field;
        params.insert(field, m_buffer.at(column));
    }
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    const QString sql =
        columns.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(m_table, columns.join(QLatin1Char(',')), markers.join(QLatin1Char(',')));
    const QVariant key = SqlStatement::insert(db, sql, params, m_keyColumn);
    // Read the stored row back, so the columns left to their defaults show them.
    readBack(db, key);
}

void TResultSet::cancel()
{
    m_keptBecause.reset();
    if (m_state == State::Edit) {
        m_buffer.clear();
        m_modified.clear();
        setState(State::Browse);
        notifyRow(m_current);
    } else if (m_state == State::Insert) {
        // The appended row is the last one; the row that was current before
        // append() becomes current again.
        m_buffer.clear();
        m_modified.clear();
        setState(State::Browse);
        const int row = int(m_rows.size()) - 1;
        const int remaining = row;
        const int back = m_insertReturnRow < remaining ? m_insertReturnRow : remaining - 1;
        notifyRowAround(&TResultSet::aboutToRemoveRow, &TResultSet::rowRemoved, row, [&] {
            m_rows.pop_back();
            m_current = remaining == 0 ? -1 : qMax(back, 0);
        });
        setCurrent(m_current, true);
    }
}

bool TResultSet::checkBrowseMode()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return true;
    if (isModified())
        return post();
    cancel();
    return true;
}

// --- Display notifications -------------------------------------------------

void TResultSet::disableControls()
{
    ++m_disableCount;
}

void TResultSet::enableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0)
        emit displayRefreshNeeded();
}

void TResultSet::notifyRow(int row)
{
    if (m_disableCount == 0 && row >= 0)
        emit rowChanged(row);
}

void TResultSet::notifyCurrent()
{
    if (m_disableCount == 0)
        emit currentChanged(m_current);
}
