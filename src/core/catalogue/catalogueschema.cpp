/*
 * Builds and checks the catalogue's schema, on an SQLite file or on a server through ServerSchema.
 * create runs the version-1 statements, then every upgradeStep from 2 up to CurrentVersion, then
 * writes the version, all in one transaction that is rolled back on a CatalogueError. checkColumns
 * compares what the database reports (columns, trigger names) with what the program expects at a
 * given version: usedColumns, revisionTriggers and the audit trail's lists. createFile wraps
 * create in a connection of its own and removes the file again when creation fails.
 */
#include "catalogueschema.h"

#include "audittrail.h"
#include "cataloguecolumns.h"
#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "serverschema.h"
#include "sqlstatement.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>

namespace CatalogueSchema {

namespace {

// Names of types and grades are required: neither NULL nor an empty text.
const char *const statements[] = {
    "CREATE TABLE Themes ("
    " Theme INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Name TEXT NOT NULL CHECK (Name <> ''),"
    " Comment TEXT,"
    " GostTheme INTEGER DEFAULT 0)",

    "CREATE TABLE Mixs ("
    " Mix INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Name TEXT NOT NULL CHECK (Name <> ''),"
    " Theme INTEGER NOT NULL REFERENCES Themes(Theme) ON DELETE CASCADE,"
    " Comment TEXT)",

    "CREATE TABLE Components ("
    " Component INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Mix INTEGER NOT NULL REFERENCES Mixs(Mix) ON DELETE CASCADE,"
    " Name TEXT NOT NULL CHECK (Name <> ''),"
    " GostName TEXT,"
    " MinConc REAL DEFAULT 0,"
    " MaxConc REAL DEFAULT 0,"
    " IsGroup INTEGER DEFAULT 0,"
    " Enabled INTEGER DEFAULT 0)",

    "CREATE TABLE Divides ("
    " Divide INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Mix INTEGER NOT NULL REFERENCES Mixs(Mix) ON DELETE CASCADE,"
    " CompIndex1 INTEGER NOT NULL REFERENCES Components(Component) ON DELETE CASCADE,"
    " CompIndex2 INTEGER NOT NULL REFERENCES Components(Component) ON DELETE CASCADE,"
    " MinConc REAL DEFAULT 0,"
    " MaxConc REAL DEFAULT 0,"
    " Enabled INTEGER DEFAULT 0)",

    "CREATE INDEX MixsTheme ON Mixs(Theme)",
    "CREATE INDEX ComponentsMix ON Components(Mix)",
    "CREATE INDEX DividesMix ON Divides(Mix)",
    "CREATE INDEX DividesCompIndex1 ON Divides(CompIndex1)",
    "CREATE INDEX DividesCompIndex2 ON Divides(CompIndex2)",

    "CREATE VIEW DivideFull AS SELECT"
    " d.Divide AS Divide, d.Mix AS Mix, d.CompIndex1 AS CompIndex1,"
    " d.CompIndex2 AS CompIndex2,"
    " c1.Name AS Name1, c1.IsGroup AS IsGroup1,"
    " c2.Name AS Name2, c2.IsGroup AS IsGroup2,"
    " d.MinConc AS MinConc, d.MaxConc AS MaxConc, d.Enabled AS Enabled"
    " FROM Divides d"
    " JOIN Components c1 ON c1.Component = d.CompIndex1"
    " JOIN Components c2 ON c2.Component = d.CompIndex2",
};

// The columns the program reads or writes, by table and view.
struct TableColumns {
    QString table;
    QStringList columns;
};

// Built once, on the first call. Every name listed here must be present in the database, or
// checkColumns throws; a column added to a read or write elsewhere belongs here too.
const QList<TableColumns> &usedColumns()
{
    using namespace CatalogueColumns;
    namespace Table = CatalogueTables;
    static const QList<TableColumns> tables = {
        {Table::Themes, {Theme, Name, Comment, GostTheme}},
        {Table::Mixs, {Mix, Name, Theme, Comment}},
        {Table::Components, {Component, Mix, Name, GostName, MinConc, MaxConc, IsGroup, Enabled}},
        {Table::Divides, {Divide, Mix, CompIndex1, CompIndex2, MinConc, MaxConc, Enabled}},
        {Table::DivideFull,
         {Divide, Mix, CompIndex1, CompIndex2, Name1, IsGroup1, Name2, IsGroup2, MinConc, MaxConc,
          Enabled}},
    };
    return tables;
}

// The revision's triggers: after every insert, update and delete of each table.
struct RevisionTrigger {
    QString name;
    QString event;
    QString table;
};

// Four tables times three events gives twelve triggers. Each name is the table, the event and
// "Revision": a table X with Update gives XUpdateRevision, with event text UPDATE.
QList<RevisionTrigger> revisionTriggers()
{
    QList<RevisionTrigger> triggers;
    using namespace CatalogueTables;
    for (const QString &tableName : {Themes, Mixs, Components, Divides}) {
        for (const char *event : {"Insert", "Update", "Delete"}) {
            const QString eventName = QString::fromLatin1(event);
            // The event is upper-cased because it goes into CREATE TRIGGER … AFTER %2 as a
            // keyword; the name keeps its mixed case and is what checkColumns looks for.
            triggers.append({tableName + eventName + QStringLiteral("Revision"),
                             eventName.toUpper(), tableName});
        }
    }
    return triggers;
}

// Names of the columns of a table or view, as SQLite reports them.
QStringList columnsOf(const QSqlDatabase &db, const QString &table)
{
    if (ServerSchema::isServer(db))
        return ServerSchema::columnsOf(db, table);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table))) {
        const QSqlError error = query.lastError();
        // The native error code is text; toInt gives 0 when it is not a number.
        throw CatalogueError(error.text(), error.nativeErrorCode().toInt());
    }
    QStringList columns;
    while (query.next())
        columns << query.value(1).toString();
    SqlStatement::checkEnd(db, query);
    return columns;
}

QStringList triggerNames(const QSqlDatabase &db)
{
    if (ServerSchema::isServer(db))
        return ServerSchema::triggers(db);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Lists the triggers of the whole database, not of one table; checkColumns looks names up in
    // this list.
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger'"))) {
        const QSqlError error = query.lastError();
        throw CatalogueError(error.text(), error.nativeErrorCode().toInt());
    }
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    SqlStatement::checkEnd(db, query);
    return names;
}

bool containsName(const QStringList &names, const QString &name)
{
    // Compared without regard to case, so a name matches whatever case the database reports it in.
    return names.contains(name, Qt::CaseInsensitive);
}

} // namespace

// Runs the text as it stands, with no parameters bound.
void exec(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        const QSqlError error = query.lastError();
        throw CatalogueError(error.text(), error.nativeErrorCode().toInt());
    }
}

void create(const QSqlDatabase &db)
{
    // A copy of the handle, because transaction(), rollback() and commit() cannot be called on the
    // const reference.
    QSqlDatabase connection = db;
    if (!connection.transaction())
        throw CatalogueError(connection.lastError().text());
    try {
        const bool server = ServerSchema::isServer(connection);
        for (const char *statement : statements) {
            const QString text = QString::fromLatin1(statement);
            // On a server the SQLite text is first translated by ServerSchema.
            exec(connection, server ? ServerSchema::translated(text) : text);
        }
        if (server) {
            // On a server the version lives in a table that must exist before the upgrade steps
            // and writeVersion below use it; a file keeps it in user_version and needs no table.
            for (const QString &statement : ServerSchema::versionTable(1))
                exec(connection, statement);
        }
        // A new catalogue is made by the same steps that bring an old one up
        // to date, so both end alike.
        for (int version = 2; version <= CurrentVersion; ++version)
            upgradeStep(connection, version);
        // Written inside the same transaction, so the version and the tables it describes are
        // committed together or not at all.
        writeVersion(connection, CurrentVersion);
    } catch (const CatalogueError &) {
        // Undoes every statement run so far, then passes the original error on to the caller.
        connection.rollback();
        throw;
    }
    if (!connection.commit())
        throw CatalogueError(connection.lastError().text());
}

int readVersion(const QSqlDatabase &db)
{
    if (ServerSchema::isServer(db))
        return ServerSchema::readVersion(db);
    QSqlQuery query = SqlStatement::execute(db, QStringLiteral("PRAGMA user_version"), {});
    // No row reads as version 0, the same as a catalogue written before versions were counted.
    const int version = query.next() ? query.value(0).toInt() : 0;
    SqlStatement::checkEnd(db, query);
    return version;
}

void writeVersion(const QSqlDatabase &db, int version)
{
    if (ServerSchema::isServer(db))
        ServerSchema::writeVersion(db, version);
    else
        exec(db, QStringLiteral("PRAGMA user_version = %1").arg(version));
}

void upgradeStep(const QSqlDatabase &db, int toVersion)
{
    // Each case adds only what its version brings. Raising CurrentVersion without a matching case
    // makes create and every upgrade fail in the default branch.
    switch (toVersion) {
    case 2:
        // The CHECK on Id allows one row only, so the triggers' UPDATE without a WHERE always
        // changes exactly that row.
        exec(db, QStringLiteral("CREATE TABLE %1 (Id INTEGER PRIMARY KEY CHECK (Id = 1),"
                                " Revision INTEGER NOT NULL)")
                     .arg(RevisionTable));
        // A new revision starts at 0; it is then raised by every later change to the four tables.
        exec(db, QStringLiteral("INSERT INTO %1 (Id, Revision) VALUES (1, 0)").arg(RevisionTable));
        // A server takes its triggers from ServerSchema, given pairs of the trigger's name and
        // "EVENT ON table"; the break skips the SQLite triggers below.
        if (ServerSchema::isServer(db)) {
            QList<QPair<QString, QString>> tables;
            for (const RevisionTrigger &trigger : revisionTriggers())
                tables.append(
                    {trigger.name, trigger.event + QStringLiteral(" ON ") + trigger.table});
            for (const QString &statement : ServerSchema::revisionTriggers(RevisionTable, tables))
                exec(db, statement);
            break;
        }
        for (const RevisionTrigger &trigger : revisionTriggers()) {
            // SQLite runs a trigger once for each row, so a statement that changes three rows
            // raises Revision by three.
            exec(db, QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 BEGIN"
                                    " UPDATE %4 SET Revision = Revision + 1; END")
                         .arg(trigger.name, trigger.event, trigger.table, RevisionTable));
        }
        break;
    case 3:
        AuditTrail::create(db);
        break;
    case AuditTrail::ChangeSetVersion:
        AuditTrail::addChangeSet(db);
        break;
    default:
        // Reached for any version that has no step, including 1 or a number above the ones handled
        // here.
        throw CatalogueError(
            QStringLiteral("Нет шага обновления каталога до версии %1.").arg(toVersion));
    }
}

void checkColumns(const QSqlDatabase &db, int version)
{
    // The tables come first, then the revision table, its triggers, and the audit trail, each
    // later group only from the version that added it.
    for (const TableColumns &table : usedColumns()) {
        const QString &name = table.table;
        const QStringList present = columnsOf(db, name);
        for (const QString &column : table.columns) {
            if (!containsName(present, column)) {
                throw CatalogueError(
                    QStringLiteral("В таблице %1 нет столбца %2.").arg(name, column));
            }
        }
    }
    if (version < 2)
        return;
    const QStringList present = columnsOf(db, RevisionTable);
    for (const char *column : {"Id", "Revision"}) {
        if (!containsName(present, QString::fromLatin1(column))) {
            throw CatalogueError(QStringLiteral("В таблице %1 нет столбца %2.")
                                     .arg(RevisionTable, QString::fromLatin1(column)));
        }
    }
    // Read once, and used both for the revision's triggers and for the audit trail's.
    const QStringList triggers = triggerNames(db);
    for (const RevisionTrigger &trigger : revisionTriggers()) {
        if (!containsName(triggers, trigger.name)) {
            throw CatalogueError(QStringLiteral("В каталоге нет триггера %1 ревизии таблицы %2.")
                                     .arg(trigger.name, trigger.table));
        }
    }
    if (version < 3)
        return;
    const QStringList auditColumns = columnsOf(db, AuditTrail::Table);
    // The audit columns expected depend on the version, so a version-3 catalogue is not asked for
    // what version 4 adds.
    for (const QString &column : AuditTrail::columns(version)) {
        if (!containsName(auditColumns, column)) {
            throw CatalogueError(
                QStringLiteral("В таблице %1 нет столбца %2.").arg(AuditTrail::Table, column));
        }
    }
    for (const QString &trigger : AuditTrail::triggerNames()) {
        if (!containsName(triggers, trigger))
            throw CatalogueError(
                QStringLiteral("В каталоге нет триггера %1 журнала изменений.").arg(trigger));
    }
}

void createFile(const QString &path)
{
    // Checked before any connection is opened, so an existing file is never opened or changed.
    if (QFileInfo::exists(path)) {
        throw CatalogueError(
            QStringLiteral("Файл уже существует : %1\nКаталог не создан, файл не изменён.")
                .arg(path));
    }
    const QString name = CatalogueConnection::uniqueName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            const QString reason = db.lastError().text();
            // Drops the handle before removeDatabase, which Qt wants called when no object still
            // uses the connection.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw CatalogueError(
                QStringLiteral("Невозможно создать базу данных : %1\n%2").arg(path, reason));
        }
        try {
            create(db);
        } catch (const CatalogueError &error) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            // SQLite created the file on open; removing it means a failed creation leaves no
            // half-built catalogue behind.
            QFile::remove(path);
            throw CatalogueError(QStringLiteral("Невозможно создать базу данных : %1\n%2")
                                     .arg(path, error.message()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace CatalogueSchema
