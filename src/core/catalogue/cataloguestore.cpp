// The catalogue's operations by key: plain values out, one transaction per change.
#include "cataloguestore.h"

#include "audittrail.h"
#include "cataloguecolumns.h"
#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "cataloguefingerprint.h"
#include "cataloguerevision.h"
#include "catalogueschema.h"
#include "exchangexml.h"
#include "readsnapshot.h"
#include "serverreconnect.h"
#include "serverschema.h"
#include "sqlstatement.h"
#include "tresultset.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

namespace Table = CatalogueTables;
using namespace CatalogueColumns;

// The longest name a copied type gets.
constexpr int CopyNameLength = 99;

// A NULL column reads as a null QString rather than as whatever toString would make of it.
QString text(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// One write transaction: the write lock taken at the start (waiting as long as
// the busy timeout allows), rolled back unless committed. A catalogue that may
// not be changed refuses at the first write, in the database's own words.
// Inside a transaction the caller holds already, the change is a savepoint of
// it: undone whole on a failure, kept or undone with the caller's transaction.
class WriteTransaction
{
public:
    // Three ways in: inside a server transaction already running, a savepoint; otherwise the write
    // statement, which becomes the transaction's own; and when SQLite refuses it because a
    // transaction is already open, a savepoint again. Any other refusal is thrown.
    explicit WriteTransaction(const QSqlDatabase &db)
        : m_db(db)
    {
        if (ReadSnapshot::serverInTransaction(m_db)) {
            beginSavepoint();
            return;
        }
        QSqlQuery begin(m_db);
        if (begin.exec(CatalogueConnection::beginWriteStatement(m_db)))
            return;
        // SQLite: "cannot start a transaction within a transaction".
        if (!begin.lastError().text().contains(QLatin1String("within a transaction")))
            throw SqlStatement::errorOf(m_db, begin);
        beginSavepoint();
    }
    // Undoes the change when commit was not reached. Results are ignored so that the destructor
    // never throws while an exception is unwinding.
    ~WriteTransaction()
    {
        if (m_done)
            return;
        QSqlQuery end(m_db);
        if (m_savepoint) {
            // ROLLBACK TO only undoes the change and leaves the savepoint open; the RELEASE that
            // follows removes it, so the caller's transaction goes on as before the savepoint.
            end.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + Savepoint);
            end.exec(QStringLiteral("RELEASE SAVEPOINT ") + Savepoint);
        } else {
            end.exec(QStringLiteral("ROLLBACK"));
        }
    }
    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;

    // Releasing a savepoint merges its change into the caller's transaction instead of committing.
    // m_done is set only after the statement succeeds, so a failed commit is still rolled back by
    // the destructor.
    void commit()
    {
        run(m_savepoint ? QStringLiteral("RELEASE SAVEPOINT ") + Savepoint
                        : QStringLiteral("COMMIT"));
        m_done = true;
    }

private:
    static constexpr QLatin1StringView Savepoint{"velmar_store"};

    void beginSavepoint()
    {
        run(QStringLiteral("SAVEPOINT ") + Savepoint);
        m_savepoint = true;
    }
    // Unprepared: a server prepares no transaction statements.
    void run(const QString &statement)
    {
        QSqlQuery query(m_db);
        if (!query.exec(statement))
            throw SqlStatement::errorOf(m_db, query);
    }

    QSqlDatabase m_db;
    bool m_savepoint = false;
    bool m_done = false;
};

// A row as read: its key column and key, and the values of the columns the
// change is checked against (nulls read as '' or 0, so they compare the same way).
struct ReadRow {
    QString table;
    QString keyColumn;
    int key = 0;
    // Column name to value read; these become the WHERE conditions that prove the row is
    // unchanged.
    QVariantMap values;
};

ReadRow rowOf(const StoredType &type)
{
    // GostTheme is checked against the type's user flag; the grade count that typeSelect also
    // reads is not a column and is not checked.
    return {Table::Themes,
            Theme,
            type.key,
            {{Name, type.name}, {Comment, type.comment}, {GostTheme, type.user}}};
}

ReadRow rowOf(const StoredGrade &grade)
{
    return {Table::Mixs,
            Mix,
            grade.key,
            {{Theme, grade.type}, {Name, grade.name}, {Comment, grade.comment}}};
}

ReadRow rowOf(const StoredComponent &c)
{
    return {Table::Components,
            Component,
            c.key,
            {{Mix, c.grade},
             {Name, c.name},
             {GostName, c.gostName},
             {MinConc, c.minConc},
             {MaxConc, c.maxConc},
             {Enabled, c.enabled},
             {IsGroup, c.isGroup}}};
}

ReadRow rowOf(const StoredRatio &r)
{
    // dividend is stored as CompIndex1 and divisor as CompIndex2.
    return {Table::Divides,
            Divide,
            r.key,
            {{Mix, r.grade},
             {CompIndex1, r.dividend},
             {CompIndex2, r.divisor},
             {MinConc, r.minConc},
             {MaxConc, r.maxConc},
             {Enabled, r.enabled}}};
}

// "Key=:Key__ AND COALESCE(Name,'') IS COALESCE(CAST(:Was__0 AS TEXT),'') AND
// …": the row still holds the values read.
QString unchangedCondition(const QSqlDatabase &db, const ReadRow &row, QVariantMap &params)
{
    // The map is walked in key order, so the markers follow the column names alphabetically. For a
    // type the order is Comment, GostTheme, Name, giving "Theme=:Key__ AND COALESCE(Comment,'') …
    // :Was__0 … AND COALESCE(Name,'') … :Was__2". The params map is the caller's, so the New__
    // entries of changeRow stay in it beside these.
    params.insert(QStringLiteral("Key__"), row.key);
    QString condition = QStringLiteral("%1=:Key__").arg(row.keyColumn);
    const QString same = ServerSchema::sameValueOperator(db);
    int index = 0;
    for (auto it = row.values.cbegin(); it != row.values.cend(); ++it, ++index) {
        const QString marker = QStringLiteral("Was__%1").arg(index);
        // A null text binds as NULL: both sides read a null as the empty value.
        // The value is cast to its column's kind, so a server does not take a
        // limit for an integer from the 0 beside it.
        const int type = it.value().typeId();
        // A QString binds as TEXT and a double as DOUBLE PRECISION; everything else, ints and
        // bools, as INTEGER.
        const bool isText = type == QMetaType::QString;
        const QString kind = isText                      ? QStringLiteral("TEXT")
                             : type == QMetaType::Double ? QStringLiteral("DOUBLE PRECISION")
                                                         : QStringLiteral("INTEGER");
        // Both sides fall back to the same empty value, so a NULL in the row and a null or empty
        // value read compare as equal.
        const QString empty = isText ? QStringLiteral("''") : QStringLiteral("0");
        condition += QStringLiteral(" AND COALESCE(%1,%2) %3 COALESCE(CAST(:%4 AS %5),%2)")
                         .arg(it.key(), empty, same, marker, kind);
        params.insert(marker, it.value());
    }
    return condition;
}

// Why a checked change found no row: it changed, or it is gone.
CatalogueError conflictOf(const QSqlDatabase &db, const ReadRow &row)
{
    // Runs only after a checked statement touched no row: a row still under the key has changed
    // since it was read, and none at all means it was deleted.
    QSqlQuery query = SqlStatement::execute(
        db, QStringLiteral("SELECT 1 FROM %1 WHERE %2=:Key__").arg(row.table, row.keyColumn),
        {{QStringLiteral("Key__"), row.key}});
    const bool present = query.next();
    SqlStatement::checkEnd(db, query);
    return present ? CatalogueError::rowChanged() : CatalogueError::rowGone();
}

// Sets the columns of the row read to the values given, in a transaction of its
// own, provided the row still holds what was read.
void changeRow(const QSqlDatabase &db, const ReadRow &row, const QVariantMap &values)
{
    // The transaction opens before the UPDATE, so the check in its WHERE and the change are one
    // step that no other writer can come between.
    WriteTransaction transaction(db);
    QStringList assignments;
    QVariantMap params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Each assignment binds its own marker, as "Name=:New__Name", so a new value never clashes
        // with the Was__ markers of the same name.
        assignments << QStringLiteral("%1=:New__%1").arg(it.key());
        params.insert(QStringLiteral("New__") + it.key(), it.value());
    }
    const QString condition = unchangedCondition(db, row, params);
    if (SqlStatement::execute(db,
                              QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                  .arg(row.table, assignments.join(QLatin1Char(',')), condition),
                              params)
            .numRowsAffected()
        == 0) {
        // Throwing leaves the transaction uncommitted, and its destructor undoes it.
        throw conflictOf(db, row);
    }
    transaction.commit();
}

void deleteRow(const QSqlDatabase &db, const ReadRow &row)
{
    // The same check as changeRow: the row is deleted only while it still holds every value read.
    WriteTransaction transaction(db);
    QVariantMap params;
    const QString condition = unchangedCondition(db, row, params);
    if (SqlStatement::execute(
            db, QStringLiteral("DELETE FROM %1 WHERE %2").arg(row.table, condition), params)
            .numRowsAffected()
        == 0)
        throw conflictOf(db, row);
    transaction.commit();
}

int insertRow(const QSqlDatabase &db, const QString &table, const QVariantMap &values,
              const QString &keyColumn)
{
    // The column list is taken from the map's keys and bound from the same map; the new key is
    // read back through keyColumn and returned as an int.
    return SqlStatement::insert(db, CatalogueSql::insert(table, values.keys()), values, keyColumn)
        .toInt();
}

StoredType typeAt(const QSqlQuery &query)
{
    // Positions follow typeSelect: key, name, comment, GostTheme as a bool, and the grade count; a
    // change to one must be made in the other.
    return {query.value(0).toInt(), text(query.value(1)), text(query.value(2)),
            query.value(3).toBool(), query.value(4).toInt()};
}

StoredGrade gradeAt(const QSqlQuery &query)
{
    return {query.value(0).toInt(), query.value(1).toInt(), text(query.value(2)),
            text(query.value(3))};
}

StoredComponent componentAt(const QSqlQuery &query)
{
    // Positions follow componentSelect, whose column order differs from that of rowOf.
    return {query.value(0).toInt(),  query.value(1).toInt(),    text(query.value(2)),
            text(query.value(3)),    query.value(4).toDouble(), query.value(5).toDouble(),
            query.value(6).toBool(), query.value(7).toBool()};
}

StoredRatio ratioAt(const QSqlQuery &query)
{
    return {query.value(0).toInt(), query.value(1).toInt(),    query.value(2).toInt(),
            query.value(3).toInt(), query.value(4).toDouble(), query.value(5).toDouble(),
            query.value(6).toBool()};
}

// The statements of the reads; "WHERE …" and the order added by the caller.
QString typeSelect()
{
    // The correlated subquery counts each type's grades in the same statement, so the count and
    // the type row come from one read.
    return QStringLiteral("SELECT t.%1, t.%2, t.%3, t.%4, (SELECT count(*) FROM %5 m WHERE m.%1 = "
                          "t.%1) FROM %6 t")
        .arg(Theme, Name, Comment, GostTheme, Table::Mixs, Table::Themes);
}

QString gradeSelect()
{
    return QStringLiteral("SELECT %1 FROM %2")
        .arg(CatalogueSql::list({Mix, Theme, Name, Comment}), Table::Mixs);
}

QString componentSelect()
{
    return QStringLiteral("SELECT %1 FROM %2")
        .arg(CatalogueSql::list(
                 {Component, Mix, Name, GostName, MinConc, MaxConc, Enabled, IsGroup}),
             Table::Components);
}

QString ratioSelect()
{
    return QStringLiteral("SELECT %1 FROM %2")
        .arg(CatalogueSql::list({Divide, Mix, CompIndex1, CompIndex2, MinConc, MaxConc, Enabled}),
             Table::Divides);
}

template <typename Value, typename Make>
QList<Value> readAll(const QSqlDatabase &db, const QString &sql, const QVariantMap &params,
                     Make make)
{
    // Rows are turned into values in the order the statement returns them; no row gives an empty
    // list.
    QSqlQuery query = SqlStatement::execute(db, sql, params);
    QList<Value> values;
    while (query.next())
        values.append(make(query));
    SqlStatement::checkEnd(db, query);
    return values;
}

QList<StoredGrade> gradesOf(const QSqlDatabase &db, int typeKey)
{
    // The parameter is named after the column, so ":Theme" is bound with the type's key.
    return readAll<StoredGrade>(
        db, gradeSelect() + QStringLiteral(" WHERE %1=:%1 ORDER BY %2").arg(Theme, Mix),
        {{Theme, typeKey}}, gradeAt);
}

QList<StoredComponent> componentsOf(const QSqlDatabase &db, int gradeKey)
{
    return readAll<StoredComponent>(
        db, componentSelect() + QStringLiteral(" WHERE %1=:%1 ORDER BY %2").arg(Mix, Component),
        {{Mix, gradeKey}}, componentAt);
}

QList<StoredRatio> ratiosOf(const QSqlDatabase &db, int gradeKey)
{
    return readAll<StoredRatio>(
        db, ratioSelect() + QStringLiteral(" WHERE %1=:%1 ORDER BY %2").arg(Mix, Divide),
        {{Mix, gradeKey}}, ratioAt);
}

// Whether a row of the table has the key.
bool rowExists(const QSqlDatabase &db, const QString &table, const QString &keyColumn, int key)
{
    QSqlQuery query = SqlStatement::execute(
        db, QStringLiteral("SELECT 1 FROM %1 WHERE %2=:Key__").arg(table, keyColumn),
        {{QStringLiteral("Key__"), key}});
    const bool present = query.next();
    SqlStatement::checkEnd(db, query);
    return present;
}

// Whether rows of another table still point at the key: deleting the row
// would take them with it.
bool rowsBelow(const QSqlDatabase &db, const QString &table, const QString &condition, int key)
{
    // condition must use the :Key__ marker, which is bound here; LIMIT 1 stops at the first row
    // found.
    QSqlQuery query = SqlStatement::execute(
        db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(table, condition),
        {{QStringLiteral("Key__"), key}});
    const bool present = query.next();
    SqlStatement::checkEnd(db, query);
    return present;
}

template <typename Row> QHash<int, Row> byKey(const QList<Row> &rows)
{
    // When two rows share a key, the later one is kept.
    QHash<int, Row> keyed;
    for (const Row &row : rows)
        keyed.insert(row.key, row);
    return keyed;
}

// The rows of one kind: those only in expected deleted (after checking that
// nothing the change does not name lies below them), those in both changed.
template <typename Row>
void deleteAndChange(const QSqlDatabase &db, const QList<Row> &expected, const QList<Row> &wanted,
                     const std::function<bool(int)> &hasRowsBelow)
{
    // A row of expected that wanted lacks is deleted, but only when nothing lies below it; a row
    // found in both is written whole when any value differs, and left alone when none does.
    // changeRow and deleteRow open their own WriteTransaction, which inside replaceRows becomes a
    // savepoint of its transaction.
    const QHash<int, Row> wantedByKey = byKey(wanted);
    for (const Row &row : expected) {
        const ReadRow read = rowOf(row);
        const auto found = wantedByKey.constFind(row.key);
        if (found == wantedByKey.constEnd()) {
            // The check looks at the database as it is now. A row below that another program
            // added, or that wanted keeps, counts as a change instead of being taken away by the
            // cascade.
            if (hasRowsBelow(row.key))
                throw CatalogueError::rowChanged();
            deleteRow(db, read);
        } else {
            const QVariantMap values = rowOf(*found).values;
            if (values != read.values)
                changeRow(db, read, values);
        }
    }
}

// The rows only in wanted, inserted under their own keys; a key taken
// meanwhile is another program's row, a row above gone meanwhile its deletion.
template <typename Row>
void insertNew(const QSqlDatabase &db, const QList<Row> &expected, const QList<Row> &wanted,
               const std::function<bool(const Row &)> &rowsAbovePresent)
{
    // Only rows whose key expected lacks are inserted. A key already in use counts as a change, a
    // missing parent as a deletion, so the caller sees one of the same two errors as the checked
    // changes.
    const QHash<int, Row> expectedByKey = byKey(expected);
    for (const Row &row : wanted) {
        if (expectedByKey.contains(row.key))
            continue;
        ReadRow values = rowOf(row);
        if (rowExists(db, values.table, values.keyColumn, row.key))
            throw CatalogueError::rowChanged();
        if (!rowsAbovePresent(row))
            throw CatalogueError::rowGone();
        // The key is written explicitly, so the children inserted after this row find their parent
        // under the key they name.
        values.values.insert(values.keyColumn, row.key);
        insertRow(db, values.table, values.values, values.keyColumn);
    }
}

} // namespace

// Opens a connection of its own under a fresh name; the destructor closes it.
CatalogueStore::CatalogueStore(const QString &location, int busyTimeoutMs)
    : m_connectionName(CatalogueConnection::uniqueName())
    , m_ownConnection(true)
{
    CatalogueConnection::open(location, m_connectionName, busyTimeoutMs);
}

// Uses a connection opened elsewhere. Only the location constructor sets m_ownConnection, so the
// destructor closes only the connections the store opened itself.
CatalogueStore::CatalogueStore(Shared connection)
    : m_connectionName(std::move(connection.connectionName))
{
}

CatalogueStore::~CatalogueStore()
{
    if (m_ownConnection)
        CatalogueConnection::close(m_connectionName);
}

// Defined here, where the store's connection is known: the result set sits in
// the layer below the store.
TResultSet::TResultSet(const CatalogueStore &store, const QString &name, QObject *parent)
    : TResultSet(store.m_connectionName, name, parent)
{
}

QSqlDatabase CatalogueStore::db() const
{
    // false: the handle is looked up and not opened again.
    return QSqlDatabase::database(m_connectionName, false);
}

QString CatalogueStore::location() const
{
    return CatalogueConnection::fileOf(db());
}

bool CatalogueStore::isReadOnly() const
{
    return CatalogueConnection::isReadOnly(db());
}

QString CatalogueStore::damagedText() const
{
    return CatalogueConnection::damagedText(db());
}

QString CatalogueStore::readOnlyText() const
{
    return CatalogueConnection::readOnlyText(db());
}

std::optional<qint64> CatalogueStore::revision() const
{
    return CatalogueRevision::read(db());
}

QString CatalogueStore::fingerprint() const
{
    return CatalogueFingerprint::compute(db());
}

StoredIdentity CatalogueStore::identity() const
{
    const QSqlDatabase db = this->db();
    // The snapshot makes the revision and the fingerprint describe one state of the catalogue.
    const ReadSnapshot snapshot(db);
    return {CatalogueRevision::read(db), CatalogueFingerprint::compute(db)};
}

int CatalogueStore::schemaVersion() const
{
    return CatalogueSchema::readVersion(db());
}

QString CatalogueStore::login() const
{
    const QSqlDatabase db = this->db();
    // A file has no login of its own, so the operating system's user stands for it; a server
    // reports the session's user, or an empty text when no row comes back.
    if (!ServerSchema::isServer(db))
        return AuditTrail::osLogin();
    QSqlQuery query = SqlStatement::execute(db, QStringLiteral("SELECT session_user::text"), {});
    QString login;
    if (query.next())
        login = query.value(0).toString();
    SqlStatement::checkEnd(db, query);
    return login;
}

// The snapshot is held for the View's lifetime, so every read made while it exists sees one state.
CatalogueStore::View::View(const CatalogueStore &store)
    : m_snapshot(std::make_unique<ReadSnapshot>(store.db()))
{
}

CatalogueStore::View::~View() = default;

QList<StoredType> CatalogueStore::types() const
{
    const QSqlDatabase db = this->db();
    const ReadSnapshot snapshot(db);
    return readAll<StoredType>(db, typeSelect() + QStringLiteral(" ORDER BY t.%1").arg(Theme), {},
                               typeAt);
}

QList<StoredTypeGrades> CatalogueStore::typesAndGrades() const
{
    const QSqlDatabase db = this->db();
    const ReadSnapshot snapshot(db);
    QList<StoredTypeGrades> types;
    // Maps each type's key to its position in types, so every grade finds its type without a
    // search.
    QHash<int, qsizetype> index;
    for (const StoredType &type : readAll<StoredType>(
             db, typeSelect() + QStringLiteral(" ORDER BY t.%1").arg(Theme), {}, typeAt)) {
        index.insert(type.key, types.size());
        types.append({type, {}});
    }
    for (const StoredGrade &grade : readAll<StoredGrade>(
             db, gradeSelect() + QStringLiteral(" ORDER BY %1, %2").arg(Theme, Mix), {}, gradeAt)) {
        const auto found = index.constFind(grade.type);
        // A grade whose type is not in the list is left out.
        if (found != index.constEnd())
            types[*found].grades.append(grade);
    }
    // The count read with the types and the grades read after it are one view.
    return types;
}

std::optional<StoredType> CatalogueStore::type(int key) const
{
    const QSqlDatabase db = this->db();
    // A single statement, run under whatever snapshot the caller holds; no row gives nothing.
    const QList<StoredType> found = readAll<StoredType>(
        db, typeSelect() + QStringLiteral(" WHERE t.%1=:%1").arg(Theme), {{Theme, key}}, typeAt);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<StoredGrade> CatalogueStore::grades(int typeKey) const
{
    return gradesOf(db(), typeKey);
}

QList<StoredComponent> CatalogueStore::components(int gradeKey) const
{
    return componentsOf(db(), gradeKey);
}

QList<StoredRatio> CatalogueStore::ratios(int gradeKey) const
{
    return ratiosOf(db(), gradeKey);
}

StoredTypeTree CatalogueStore::typeTree(int key) const
{
    const QSqlDatabase db = this->db();
    // Held across the type, its grades and each grade's components and ratios, so the tree comes
    // from one state of the catalogue.
    const ReadSnapshot snapshot(db);
    const std::optional<StoredType> found = type(key);
    // A key with no type is thrown as a deletion rather than returned empty.
    if (!found)
        throw CatalogueError::rowGone();
    StoredTypeTree tree{*found, {}};
    for (const StoredGrade &grade : gradesOf(db, key))
        tree.grades.append({grade, componentsOf(db, grade.key), ratiosOf(db, grade.key)});
    return tree;
}

CatalogueRows CatalogueStore::rowsOfTypes(const QList<int> &typeKeys) const
{
    const QSqlDatabase db = this->db();
    const ReadSnapshot snapshot(db);
    CatalogueRows rows;
    // Keys with no type are skipped without an error. The lists are flat and follow the order of
    // the keys given; a key given twice gives its rows twice.
    for (const int key : typeKeys) {
        const std::optional<StoredType> found = type(key);
        if (!found)
            continue;
        rows.types.append(*found);
        for (const StoredGrade &grade : gradesOf(db, key)) {
            rows.grades.append(grade);
            rows.components.append(componentsOf(db, grade.key));
            rows.ratios.append(ratiosOf(db, grade.key));
        }
    }
    return rows;
}

// All component rows are handed over first, then all ratio rows. Ratio rows come from DivideFull,
// so they carry the two components' names rather than their keys.
void CatalogueStore::demands(const std::vector<int> &gradeKeys,
                             const std::function<void(const StoredDemand &)> &component,
                             const std::function<void(const StoredDemand &)> &ratio) const
{
    // Grades per statement: keeps the statement text of a huge type within bounds.
    constexpr std::size_t KeysPerStatement = 20000;
    const QSqlDatabase db = this->db();
    const auto forEachRow = [&](const QString &sql,
                                const std::function<void(const StoredDemand &)> &take) {
        // With 45000 keys the loop runs three statements, of 20000, 20000 and 5000 keys. An empty
        // list runs none and calls neither callback.
        for (std::size_t start = 0; start < gradeKeys.size(); start += KeysPerStatement) {
            const std::size_t end = std::min(gradeKeys.size(), start + KeysPerStatement);
            QString list;
            // Room for about eight characters per key, digits and comma, to avoid growing the text
            // repeatedly.
            list.reserve(int(end - start) * 8);
            for (std::size_t i = start; i < end; ++i) {
                if (i > start)
                    list += QLatin1Char(',');
                // The keys are ints, written into the text as numbers, so they need no quoting or
                // binding.
                list += QString::number(gradeKeys[i]);
            }
            QSqlQuery query(db);
            query.setForwardOnly(true);
            // The outer arg calls have already filled %1 to %4, so this fills %5, the IN list.
            if (!query.exec(sql.arg(list)))
                throw SqlStatement::errorOf(db, query);
            while (query.next())
                take({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(),
                      query.value(3).toDouble(), query.value(4).toDouble(),
                      query.value(5).toBool()});
            SqlStatement::checkEnd(db, query);
        }
    };
    // Each statement is ordered by grade, then by key; across chunks the order follows the order
    // of the keys given.
    forEachRow(QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%5) ORDER BY %3, %4")
                   .arg(CatalogueSql::list({Mix, Name, GostName, MinConc, MaxConc, Enabled}),
                        Table::Components, Mix, Component),
               component);
    forEachRow(QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%5) ORDER BY %3, %4")
                   .arg(CatalogueSql::list({Mix, Name1, Name2, MinConc, MaxConc, Enabled}),
                        Table::DivideFull, Mix, Divide),
               ratio);
}

int CatalogueStore::ratiosUsing(int componentKey) const
{
    const QSqlDatabase db = this->db();
    // A ratio counts once even when the component is both its dividend and its divisor.
    QSqlQuery query =
        SqlStatement::execute(db,
                              QStringLiteral("SELECT count(*) FROM %1 WHERE %2=:Key__ OR %3=:Key__")
                                  .arg(Table::Divides, CompIndex1, CompIndex2),
                              {{QStringLiteral("Key__"), componentKey}});
    const int count = query.next() ? query.value(0).toInt() : 0;
    SqlStatement::checkEnd(db, query);
    return count;
}

QList<AuditHistory::Entry> CatalogueStore::history(const QString &since,
                                                   const QString &typeName) const
{
    return AuditHistory::read(db(), since, typeName);
}

void CatalogueStore::history(const QString &since, const QString &typeName,
                             const std::function<void(const AuditHistory::Entry &)> &visit) const
{
    AuditHistory::read(db(), since, typeName, visit);
}

int CatalogueStore::addType(const QString &name, const QString &comment)
{
    const QSqlDatabase db = this->db();
    WriteTransaction transaction(db);
    const int key =
        insertRow(db, Table::Themes, {{Name, name}, {Comment, comment}, {GostTheme, true}}, Theme);
    transaction.commit();
    return key;
}

int CatalogueStore::addGrade(int typeKey, const QString &name, const QString &comment)
{
    const QSqlDatabase db = this->db();
    WriteTransaction transaction(db);
    const int key =
        insertRow(db, Table::Mixs, {{Name, name}, {Theme, typeKey}, {Comment, comment}}, Mix);
    transaction.commit();
    return key;
}

int CatalogueStore::addComponent(const StoredComponent &c)
{
    const QSqlDatabase db = this->db();
    WriteTransaction transaction(db);
    const int key = insertRow(db, Table::Components,
                              {{Mix, c.grade},
                               {MinConc, c.minConc},
                               {MaxConc, c.maxConc},
                               {Name, c.name},
                               {GostName, c.gostName},
                               {Enabled, c.enabled},
                               {IsGroup, c.isGroup}},
                              Component);
    transaction.commit();
    return key;
}

int CatalogueStore::addRatio(const StoredRatio &r)
{
    const QSqlDatabase db = this->db();
    WriteTransaction transaction(db);
    // A missing end binds null, which the catalogue refuses.
    const auto end = [](int key) { return key > 0 ? QVariant(key) : QVariant(); };
    const int key = insertRow(db, Table::Divides,
                              {{CompIndex1, end(r.dividend)},
                               {CompIndex2, end(r.divisor)},
                               {Mix, r.grade},
                               {Enabled, r.enabled},
                               {MinConc, r.minConc},
                               {MaxConc, r.maxConc}},
                              Divide);
    transaction.commit();
    return key;
}

QList<int> CatalogueStore::addComponentsFromMethod(int gradeKey, const QStringList &components,
                                                   const QStringList &groups)
{
    const QSqlDatabase db = this->db();
    WriteTransaction transaction(db);
    // The names present are read inside the transaction, so a name another
    // program adds meanwhile is not added twice.
    QStringList present;
    for (const StoredComponent &component : componentsOf(db, gradeKey))
        present << component.name;
    QList<int> keys;
    // Components are added first, then groups. Each name added joins present, so the pass for
    // groups also sees the names the components pass added.
    for (const bool group : {false, true}) {
        for (const QString &name : NameMatching::newNames(present, group ? groups : components)) {
            keys << insertRow(db, Table::Components,
                              {{Mix, gradeKey}, {Name, name}, {GostName, name}, {IsGroup, group}},
                              Component);
            present << name;
        }
    }
    transaction.commit();
    return keys;
}

void CatalogueStore::renameType(const StoredType &read, const QString &name)
{
    // Every value read is checked, not only the name: a type changed in any way since it was read
    // fails with rowChanged.
    changeRow(db(), rowOf(read), {{Name, name}});
}

void CatalogueStore::setTypeComment(const StoredType &read, const QString &comment)
{
    changeRow(db(), rowOf(read), {{Comment, comment}});
}

void CatalogueStore::renameGrade(const StoredGrade &read, const QString &name)
{
    changeRow(db(), rowOf(read), {{Name, name}});
}

void CatalogueStore::renameComponent(const StoredComponent &read, const QString &name,
                                     const QString &gostName)
{
    changeRow(db(), rowOf(read), {{Name, name}, {GostName, gostName}});
}

void CatalogueStore::setComponentLimits(const StoredComponent &read, double minConc, double maxConc)
{
    changeRow(db(), rowOf(read), {{MinConc, minConc}, {MaxConc, maxConc}});
}

void CatalogueStore::setComponentEnabled(const StoredComponent &read, bool enabled)
{
    changeRow(db(), rowOf(read), {{Enabled, enabled}});
}

void CatalogueStore::setRatioLimits(const StoredRatio &read, double minConc, double maxConc)
{
    changeRow(db(), rowOf(read), {{MinConc, minConc}, {MaxConc, maxConc}});
}

void CatalogueStore::setRatioEnabled(const StoredRatio &read, bool enabled)
{
    changeRow(db(), rowOf(read), {{Enabled, enabled}});
}

void CatalogueStore::deleteType(const StoredType &read)
{
    // Removes only a row that still holds all it held when read; otherwise rowChanged or rowGone.
    deleteRow(db(), rowOf(read));
}

void CatalogueStore::deleteGrade(const StoredGrade &read)
{
    deleteRow(db(), rowOf(read));
}

void CatalogueStore::deleteComponent(const StoredComponent &read)
{
    deleteRow(db(), rowOf(read));
}

void CatalogueStore::deleteRatio(const StoredRatio &read)
{
    deleteRow(db(), rowOf(read));
}

void CatalogueStore::clearComponents(int gradeKey)
{
    const QSqlDatabase db = this->db();
    WriteTransaction transaction(db);
    // Deletes every component of the grade, with no check against values read.
    SqlStatement::execute(db, CatalogueSql::deleteWhere(Table::Components, Mix), {{Mix, gradeKey}});
    transaction.commit();
}

void CatalogueStore::replaceRows(const CatalogueRows &expected, const CatalogueRows &wanted)
{
    const QSqlDatabase db = this->db();
    // One transaction for every step, so any throw below undoes all the deletions, changes and
    // inserts done so far.
    WriteTransaction transaction(db);
    // Children before parents when deleting, parents before children when
    // inserting, so the catalogue's cascade never takes a row unasked.
    deleteAndChange(db, expected.ratios, wanted.ratios, [](int) { return false; });
    deleteAndChange(db, expected.components, wanted.components, [&](int key) {
        return rowsBelow(db, Table::Divides,
                         QStringLiteral("%1=:Key__ OR %2=:Key__").arg(CompIndex1, CompIndex2), key);
    });
    deleteAndChange(db, expected.grades, wanted.grades, [&](int key) {
        return rowsBelow(db, Table::Components, QStringLiteral("%1=:Key__").arg(Mix), key)
               || rowsBelow(db, Table::Divides, QStringLiteral("%1=:Key__").arg(Mix), key);
    });
    deleteAndChange(db, expected.types, wanted.types, [&](int key) {
        return rowsBelow(db, Table::Mixs, QStringLiteral("%1=:Key__").arg(Theme), key);
    });
    const auto typePresent = [&](int key) { return rowExists(db, Table::Themes, Theme, key); };
    const auto gradePresent = [&](int key) { return rowExists(db, Table::Mixs, Mix, key); };
    const auto componentPresent = [&](int key) {
        return rowExists(db, Table::Components, Component, key);
    };
    insertNew<StoredType>(db, expected.types, wanted.types,
                          [](const StoredType &) { return true; });
    insertNew<StoredGrade>(db, expected.grades, wanted.grades,
                           [&](const StoredGrade &grade) { return typePresent(grade.type); });
    insertNew<StoredComponent>(db, expected.components, wanted.components,
                               [&](const StoredComponent &c) { return gradePresent(c.grade); });
    insertNew<StoredRatio>(db, expected.ratios, wanted.ratios, [&](const StoredRatio &r) {
        // A ratio needs its grade and both of its components.
        return gradePresent(r.grade) && componentPresent(r.dividend) && componentPresent(r.divisor);
    });
    transaction.commit();
}

void CatalogueStore::markDelivered(const QList<std::pair<int, bool>> &standardFlags)
{
    const QSqlDatabase db = this->db();
    // Runs outside any WriteTransaction, so each statement stands on its own.
    for (const auto &[key, standard] : standardFlags)
        SqlStatement::execute(db,
                              QStringLiteral("UPDATE %1 SET %2=:%2 WHERE %3=:%3")
                                  .arg(Table::Themes, GostTheme, Theme),
                              {{GostTheme, standard}, {Theme, key}});
    SqlStatement::execute(db, QStringLiteral("DELETE FROM %1").arg(AuditTrail::Table), {});
    // sqlite_sequence keeps the last AUTOINCREMENT key of each table; removing the audit trail's
    // entry makes its keys start again.
    SqlStatement::execute(db, QStringLiteral("DELETE FROM sqlite_sequence WHERE name = :Name"),
                          {{QStringLiteral("Name"), AuditTrail::Table}});
}

int CatalogueStore::duplicateType(int key, const QString &name)
{
    // From the catalogue to the catalogue without a file, at full precision.
    const QList<ExchangeTheme> tree = exportTypes({key});
    if (tree.isEmpty())
        throw CatalogueError::rowGone();
    // The name is cut to CopyNameLength characters; the key returned is that of the new type.
    return importTypesAsNew(tree, name.left(CopyNameLength)).first();
}

QList<ExchangeTheme> CatalogueStore::exportTypes(const QList<int> &keys) const
{
    const QSqlDatabase db = this->db();
    const ReadSnapshot snapshot(db);
    QList<ExchangeTheme> types = ExchangeCatalogue::read(db, keys);
    // Fewer types than keys means a key named a type that is no longer there.
    if (types.size() != keys.size())
        throw CatalogueError::rowGone();
    return types;
}

void CatalogueStore::exportToFile(const QList<int> &keys, const QString &file) const
{
    // The file written never takes the place of the catalogue or its side files.
    QList<CheckedSaveFile::Input> inputs;
    // On a file, the catalogue's own files are handed to the writer, so the export refuses to be
    // written over any of them; a server has no such files.
    if (!ServerSchema::isServer(db()))
        for (const QString &catalogueFile : CatalogueConnection::files(location()))
            inputs.append({catalogueFile, QStringLiteral("каталог")});
    ExchangeXml::writeFile(file, exportTypes(keys), inputs);
}

ImportOutcome CatalogueStore::importTypes(const QList<ExchangeTheme> &types,
                                          const std::optional<QString> &newName,
                                          ExchangeCatalogue::NameTaken taken)
{
    ImportOutcome outcome;
    // The write fills outcome.replaced besides returning the keys.
    outcome.keys = ExchangeCatalogue::write(db(), types, newName, taken, &outcome.replaced);
    return outcome;
}

QList<int> CatalogueStore::importTypesAsNew(const QList<ExchangeTheme> &types,
                                            const std::optional<QString> &newName)
{
    // One transaction of the exchange's prepared inserts.
    return ExchangeCatalogue::write(db(), types, newName);
}

int CatalogueStore::importGrade(const ExchangeMix &grade, int typeKey)
{
    const QSqlDatabase db = this->db();
    WriteTransaction transaction(db);
    // The grade's rows are written inside one transaction, or inside a savepoint of the caller's.
    const int key = ExchangeCatalogue::writeMix(db, grade, typeKey);
    transaction.commit();
    return key;
}

QList<int> CatalogueStore::importFile(const QString &file, const std::optional<QString> &newName)
{
    // The whole file is read and checked before the catalogue is touched.
    return importTypesAsNew(ExchangeXml::readFile(file), newName);
}

void CatalogueStore::replaceComponentNames(const QList<int> &typeKeys,
                                           const std::vector<NameMatching::SourceName> &source)
{
    const QSqlDatabase db = this->db();
    // One transaction: either every type is synchronised or none is.
    WriteTransaction transaction(db);
    for (const int typeKey : typeKeys) {
        for (const StoredGrade &grade : gradesOf(db, typeKey)) {
            std::vector<NameMatching::TargetComponent> targets;
            for (const StoredComponent &component : componentsOf(db, grade.key))
                targets.push_back({component.key, component.gostName});
            // Only Name changes, by component key; GostName, which the names were matched against,
            // stays as it was.
            for (const NameMatching::Rename &rename : NameMatching::renames(source, targets))
                SqlStatement::execute(db,
                                      QStringLiteral("UPDATE %1 SET %2=:%2 WHERE %3=:%3")
                                          .arg(Table::Components, Name, Component),
                                      {{Name, rename.name}, {Component, rename.component}});
        }
    }
    transaction.commit();
}

bool CatalogueStore::connectionLost() const
{
    // Asks about the store's connection; reconnect reopens it under the same name.
    return ServerReconnect::isLost(db());
}

void CatalogueStore::reconnect()
{
    ServerReconnect::reopen(m_connectionName);
}
