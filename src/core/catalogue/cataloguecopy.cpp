/*
 * Copies the four catalogue tables from one catalogue, a file or a server, into another that holds
 * no types yet, and proves the copy. copy() reads every table's rows in key order inside one read
 * transaction, summarising each as a row count and a SHA-256 checksum and computing the source's
 * fingerprint. copyInto() then inserts the rows within one write transaction, parents first, reads
 * them back, and commits only when every summary and the fingerprint match the source's. A dry run
 * only checks that the target holds no types and rolls back. A target file that does not exist yet
 * is built under a work path and moved into place after its connection is closed.
 */
#include "cataloguecopy.h"

#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "cataloguefingerprint.h"
#include "catalogueschema.h"
#include "serveraddress.h"
#include "serverschema.h"
#include "sqlstatement.h"
#include "targetworkfile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace CatalogueCopy {

namespace {

// How a column's values are converted when read and how they are written into a checksum.
enum class Kind { Integer, Number, Text };

struct Column {
    const char *name;
    Kind kind;
};

struct Table {
    const char *name;
    QList<Column> columns; // the key first
};

// Parents come before the tables whose keys refer to them, so inserting in this order keeps each
// reference satisfied; copy() and copyInto() pair rows and summaries with these tables by index.
const QList<Table> &copiedTables()
{
    static const QList<Table> list = {
        {"Themes",
         {{"Theme", Kind::Integer},
          {"Name", Kind::Text},
          {"Comment", Kind::Text},
          {"GostTheme", Kind::Integer}}},
        {"Mixs",
         {{"Mix", Kind::Integer},
          {"Name", Kind::Text},
          {"Theme", Kind::Integer},
          {"Comment", Kind::Text}}},
        {"Components",
         {{"Component", Kind::Integer},
          {"Mix", Kind::Integer},
          {"Name", Kind::Text},
          {"GostName", Kind::Text},
          {"MinConc", Kind::Number},
          {"MaxConc", Kind::Number},
          {"IsGroup", Kind::Integer},
          {"Enabled", Kind::Integer}}},
        {"Divides",
         {{"Divide", Kind::Integer},
          {"Mix", Kind::Integer},
          {"CompIndex1", Kind::Integer},
          {"CompIndex2", Kind::Integer},
          {"MinConc", Kind::Number},
          {"MaxConc", Kind::Number},
          {"Enabled", Kind::Integer}}},
    };
    return list;
}

// Both the SELECT and the INSERT take this list, so values always leave and arrive in the order of
// the columns here.
QString columnList(const Table &table)
{
    QStringList names;
    for (const Column &column : table.columns)
        names << QString::fromLatin1(column.name);
    return names.join(QStringLiteral(", "));
}

// A value as the copy carries it: the driver's value in the column's kind.
QVariant carried(const QVariant &value, Kind kind)
{
    // A null stays null in every kind, so the checksum can tell it from zero or from an empty
    // text.
    if (value.isNull())
        return QVariant();
    // Each side's driver may hand a column back in its own type; converting to the kind makes rows
    // from a file and from a server equal and hash alike.
    switch (kind) {
    case Kind::Integer:
        return value.toLongLong();
    case Kind::Number:
        return value.toDouble();
    case Kind::Text:
        return value.toString();
    }
    return value;
}

QByteArray canonical(const QVariant &value, Kind kind)
{
    // \N marks null; a text holding \N is written \\N because its backslash is doubled, so the two
    // never hash alike.
    if (value.isNull())
        return QByteArrayLiteral("\\N");
    switch (kind) {
    case Kind::Integer:
        return QByteArray::number(value.toLongLong());
    case Kind::Number:
        // 17 significant digits tell every double apart: 0.1 is written 0.10000000000000001, so a
        // value that differs only in its last bit changes the checksum.
        return QByteArray::number(value.toDouble(), 'g', 17);
    case Kind::Text: {
        QByteArray text = value.toString().toUtf8();
        // Backslashes are escaped first, or the backslashes that the tab and newline escapes add
        // would be doubled again; after this, a tab or newline inside a text cannot pass for the
        // separators summaryOf() puts between fields and rows.
        text.replace('\\', "\\\\").replace('\t', "\\t").replace('\n', "\\n");
        return text;
    }
    }
    return QByteArray();
}

using Rows = QList<QList<QVariant>>;

Rows readRows(const QSqlDatabase &db, const Table &table)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Ordering by the key, the first column, gives the same row order on both sides, which the
    // checksum depends on.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                            .arg(columnList(table), QString::fromLatin1(table.name),
                                 QString::fromLatin1(table.columns.first().name));
    if (!query.exec(sql))
        throw SqlStatement::errorOf(db, query);
    Rows rows;
    while (query.next()) {
        QList<QVariant> row;
        for (int i = 0; i < table.columns.size(); ++i)
            row << carried(query.value(i), table.columns.at(i).kind);
        rows << row;
    }
    SqlStatement::checkEnd(db, query);
    return rows;
}

// Fields are joined by tabs and each row ends with a newline before hashing; an empty table gives
// zero rows and the hash of no data, the same on both sides.
TableSummary summaryOf(const Table &table, const Rows &rows)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QList<QVariant> &row : rows) {
        for (int i = 0; i < row.size(); ++i) {
            if (i > 0)
                hash.addData(QByteArrayView("\t"));
            hash.addData(canonical(row.at(i), table.columns.at(i).kind));
        }
        hash.addData(QByteArrayView("\n"));
    }
    return {QString::fromLatin1(table.name), rows.size(),
            QString::fromLatin1(hash.result().toHex())};
}

void run(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw SqlStatement::errorOf(db, query);
}

void insertRows(const QSqlDatabase &db, const Table &table, const Rows &rows)
{
    QStringList marks;
    // Positional markers, bound by index below in the order of columnList().
    for (qsizetype i = 0; i < table.columns.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(QString::fromLatin1(table.name), columnList(table),
                                marks.join(QStringLiteral(", ")))))
        throw SqlStatement::errorOf(db, query);
    for (const QList<QVariant> &row : rows) {
        // One prepared statement serves every row; each row's binds replace the previous row's
        // values.
        for (int i = 0; i < row.size(); ++i)
            query.bindValue(i, row.at(i));
        if (!query.exec())
            throw SqlStatement::errorOf(db, query);
    }
    // The server hands out new keys from a sequence: it goes on after the
    // copied keys. (A file's AUTOINCREMENT counter follows inserted keys.)
    if (ServerSchema::isServer(db) && !rows.isEmpty()) {
        const QString name = QString::fromLatin1(table.name);
        const QString key = QString::fromLatin1(table.columns.first().name);
        // The names go in lower case, the form PostgreSQL keeps unquoted names in.
        run(db, QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'),"
                               " (SELECT max(%2) FROM %1))")
                    .arg(name.toLower(), key.toLower()));
    }
}

qint64 typeCount(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT count(*) FROM Themes")))
        throw SqlStatement::errorOf(db, query);
    const qint64 count = query.next() ? query.value(0).toLongLong() : 0;
    SqlStatement::checkEnd(db, query);
    return count;
}

// An open catalogue, closed with the object.
class Connection
{
public:
    // m_name is declared before m_db, so it is set first and open() receives it; when open()
    // throws, it has already removed the connection, and no destructor runs.
    explicit Connection(const QString &location)
        : m_name(CatalogueConnection::uniqueName())
        , m_db(CatalogueConnection::open(location, m_name))
    {
    }
    ~Connection()
    {
        // The held handle is dropped first so that no copy of the connection is still in use when
        // close() removes it.
        m_db = QSqlDatabase();
        CatalogueConnection::close(m_name);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    const QSqlDatabase &db() const { return m_db; }
    const QString &name() const { return m_name; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

QString shown(const QString &location)
{
    return ServerAddress::withoutPassword(location);
}

// to is the target as the user named it and appears only in messages; db may be a work file's
// connection.
QList<TableSummary> copyInto(const QSqlDatabase &db, const QString &to, const QList<Rows> &content,
                             const QList<TableSummary> &source, const QString &sourceFingerprint,
                             bool dryRun, QString *targetFingerprint)
{
    run(db, CatalogueConnection::beginWriteStatement(db));
    try {
        // A target with even one type is refused as a whole, before anything is written.
        if (const qint64 types = typeCount(db); types > 0) {
            throw CatalogueError(
                QStringLiteral("Каталог %1 уже содержит типы (%2): копирование не выполнено, "
                               "каталог не изменён.")
                    .arg(shown(to))
                    .arg(types));
        }
        QList<TableSummary> written;
        // A dry run writes nothing: written stays empty and the transaction ends in a rollback.
        if (!dryRun) {
            for (qsizetype i = 0; i < copiedTables().size(); ++i)
                insertRows(db, copiedTables().at(i), content.at(i));
            for (const Table &table : copiedTables())
                written << summaryOf(table, readRows(db, table));
            // Summaries are paired by index, since both lists follow copiedTables().
            for (qsizetype i = 0; i < written.size(); ++i) {
                if (written.at(i).rows != source.at(i).rows
                    || written.at(i).checksum != source.at(i).checksum) {
                    throw CatalogueError(
                        QStringLiteral("Копия таблицы %1 не совпала с исходной (строк %2 из %3): "
                                       "копирование отменено, каталог не изменён.")
                            .arg(written.at(i).table)
                            .arg(written.at(i).rows)
                            .arg(source.at(i).rows));
                }
            }
            // Within the writing transaction: the content as it will be committed.
            *targetFingerprint = CatalogueFingerprint::compute(db);
            if (*targetFingerprint != sourceFingerprint) {
                throw CatalogueError(
                    QStringLiteral("Отпечаток содержимого копии (%1) не совпал с исходным (%2): "
                                   "копирование отменено, каталог не изменён.")
                        .arg(*targetFingerprint, sourceFingerprint));
            }
        }
        run(db, dryRun ? QStringLiteral("ROLLBACK") : QStringLiteral("COMMIT"));
        return written;
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

} // namespace

QStringList tables()
{
    QStringList names;
    for (const Table &table : copiedTables())
        names << QString::fromLatin1(table.name);
    return names;
}

QList<TableSummary> summarise(const QString &connectionName)
{
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    QList<TableSummary> summaries;
    for (const Table &table : copiedTables())
        summaries << summaryOf(table, readRows(db, table));
    return summaries;
}

Result copy(const QString &from, const QString &to, bool dryRun)
{
    Result result;
    QList<Rows> content;
    {
        // One snapshot of the source: a read transaction in a file, a
        // repeatable read on a server.
        Connection source(from);
        const bool server = ServerSchema::isServer(source.db());
        // All four tables and the fingerprint are read in one transaction, so they come from one
        // moment and a write by another program between two reads cannot make the summaries and
        // the rows disagree.
        run(source.db(), server ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ")
                                : QStringLiteral("BEGIN"));
        try {
            for (const Table &table : copiedTables()) {
                content << readRows(source.db(), table);
                result.source << summaryOf(table, content.last());
            }
            result.sourceFingerprint = CatalogueFingerprint::compute(source.db());
        } catch (...) {
            QSqlQuery(source.db()).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
        // Nothing was written, so the read ends with a rollback; the source connection closes at
        // the end of this block, before any target is opened.
        run(source.db(), QStringLiteral("ROLLBACK"));
    }

    // A server address always counts as an existing target.
    const bool newFile = !ServerAddress::isServer(to) && !QFileInfo::exists(to);
    // A dry run into a file that does not exist yet returns only the source's summaries: there is
    // no target to check.
    if (newFile && dryRun)
        return result;
    if (!newFile) {
        Connection target(to);
        result.target = copyInto(target.db(), to, content, result.source, result.sourceFingerprint,
                                 dryRun, &result.targetFingerprint);
        return result;
    }
    // A new catalogue file is made whole beside its place and renamed to it
    // at the end: a copy stopped at any point (kill -9 included) leaves no
    // half-made catalogue under the target's name, and the next copy removes
    // what the stopped one left.
    TargetWorkFile work(to, QStringLiteral("copy"));
    // open() refuses a file without the catalogue's tables, so the schema is created before the
    // connection.
    CatalogueSchema::createFile(work.path());
    {
        Connection target(work.path());
        result.target = copyInto(target.db(), to, content, result.source, result.sourceFingerprint,
                                 dryRun, &result.targetFingerprint);
    }
    // The block above has already closed the work file's connection, so the file is no longer open
    // when it is moved to its place.
    work.putInPlace(false);
    return result;
}

} // namespace CatalogueCopy
