#include "audittrail.h"

#include "auditchangeset.h"
#include "cataloguecolumns.h"
#include "catalogueschema.h"
#include "serverschema.h"
#include "sqlstatement.h"

#include <QList>
#include <QSqlQuery>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace AuditTrail {

namespace {

struct AuditedTable {
    QString table;
    QString key;
    QStringList columns; // in table order, the key first
};

const QList<AuditedTable> &tableList()
{
    using namespace CatalogueColumns;
    namespace Tables = CatalogueTables;
    static const QList<AuditedTable> tables = {
        {Tables::Themes, Theme, {Theme, Name, Comment, GostTheme}},
        {Tables::Mixs, Mix, {Mix, Name, Theme, Comment}},
        {Tables::Components,
         Component,
         {Component, Mix, Name, GostName, MinConc, MaxConc, IsGroup, Enabled}},
        {Tables::Divides, Divide, {Divide, Mix, CompIndex1, CompIndex2, MinConc, MaxConc, Enabled}},
    };
    return tables;
}

const char *const events[] = {"Insert", "Update", "Delete"};

QString triggerName(const QString &table, const char *event)
{
    return table + QString::fromLatin1(event) + QStringLiteral("Audit");
}

// The name of the type a row belongs to, read through the row's grade; a row
// whose type went before it (a cascading delete) names none.
QString typeNameOf(const AuditedTable &table, const QString &row)
{
    if (table.table == CatalogueTables::Themes)
        return row + QStringLiteral(".Name");
    if (table.table == CatalogueTables::Mixs)
        return QStringLiteral("(SELECT Name FROM Themes WHERE Theme = %1.Theme)").arg(row);
    return QStringLiteral("(SELECT t.Name FROM Mixs m JOIN Themes t ON t.Theme = m.Theme"
                          " WHERE m.Mix = %1.Mix)")
        .arg(row);
}

QString jsonOf(const AuditedTable &table, const QString &row)
{
    QStringList pairs;
    for (const QString &column : table.columns)
        pairs << QStringLiteral("'%1', %2.%1").arg(column, row);
    return QStringLiteral("json_object(") + pairs.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString createTableStatement(bool server)
{
    const QString key = server
                            ? QStringLiteral("Id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY")
                            : QStringLiteral("Id INTEGER PRIMARY KEY AUTOINCREMENT");
    return QStringLiteral("CREATE TABLE AuditTrail (") + key
           + QStringLiteral(", ChangedAt TEXT NOT NULL, Login TEXT, Action TEXT NOT NULL,"
                            " TableName TEXT NOT NULL, RowKey BIGINT NOT NULL, TypeName TEXT,"
                            " OldValues TEXT, NewValues TEXT)");
}

void createInFile(const QSqlDatabase &db)
{
    CatalogueSchema::exec(db, createTableStatement(false));
    // Milliseconds keep the order of quick changes readable; the key keeps it exact.
    const QString now = QStringLiteral("strftime('%Y-%m-%dT%H:%M:%fZ', 'now')");
    for (const AuditedTable &table : tableList()) {
        for (const char *event : events) {
            const QString action = QString::fromLatin1(event).toUpper();
            const bool inserting = action == QLatin1String("INSERT");
            const bool deleting = action == QLatin1String("DELETE");
            const QString row = deleting ? QStringLiteral("OLD") : QStringLiteral("NEW");
            const QString oldValues =
                inserting ? QStringLiteral("NULL") : jsonOf(table, QStringLiteral("OLD"));
            const QString newValues =
                deleting ? QStringLiteral("NULL") : jsonOf(table, QStringLiteral("NEW"));
            // An update that leaves every value as it was changes nothing to record.
            QStringList differences;
            for (const QString &column : table.columns)
                differences << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(column);
            const QString when =
                action == QLatin1String("UPDATE")
                    ? QStringLiteral(" WHEN ") + differences.join(QStringLiteral(" OR "))
                    : QString();
            CatalogueSchema::exec(
                db, QStringLiteral("CREATE TRIGGER ") + triggerName(table.table, event)
                        + QStringLiteral(" AFTER ") + action + QStringLiteral(" ON ") + table.table
                        + when
                        + QStringLiteral(" BEGIN INSERT INTO AuditTrail (ChangedAt, Action,"
                                         " TableName, RowKey, TypeName, OldValues, NewValues)"
                                         " VALUES (")
                        + now + QStringLiteral(", '") + action + QStringLiteral("', '")
                        + table.table + QStringLiteral("', ") + row + QLatin1Char('.') + table.key
                        + QStringLiteral(", ") + typeNameOf(table, row) + QStringLiteral(", ")
                        + oldValues + QStringLiteral(", ") + newValues + QStringLiteral("); END"));
        }
    }
}

QString schemaNameOf(const QSqlDatabase &db)
{
    QSqlQuery schema =
        SqlStatement::execute(db, QStringLiteral("SELECT quote_ident(current_schema())"), {});
    const QString schemaName = schema.next() ? schema.value(0).toString() : QString();
    SqlStatement::checkEnd(db, schema);
    schema.finish();
    if (schemaName.isEmpty())
        throw CatalogueError(QStringLiteral("Сервер не назвал схему каталога."));
    return schemaName;
}

// The server's trigger function runs as its owner; its search path is fixed to
// the catalogue's schema, so a table of the caller's (a temporary one of the
// same name) cannot take the rows in the trail's place. With the change set,
// the first row a transaction writes takes its own key as the set's number and
// leaves it, with the transaction's id, in a setting local to the transaction;
// the later rows of the same transaction find it there. An id that is not the
// transaction's own (a setting made by hand) is not taken.
QString writeAuditFunction(const QString &schemaName, bool withChangeSet)
{
    const QString declare = withChangeSet ? QStringLiteral(
                                "  row_id bigint := nextval(pg_get_serial_sequence('audittrail', "
                                "'id'));"
                                "  this_xact text := pg_current_xact_id()::text;"
                                "  noted text := current_setting('velmar.change_set', true);"
                                "  change_set bigint;")
                                          : QString();
    const QString number =
        withChangeSet ? QStringLiteral(
            "  IF split_part(noted, ':', 1) = this_xact THEN"
            "   change_set := split_part(noted, ':', 2)::bigint;"
            "  ELSE"
            "   change_set := row_id;"
            "   PERFORM set_config('velmar.change_set', this_xact || ':' || row_id,"
            " true);"
            "  END IF;")
                      : QString();
    const QString insert =
        withChangeSet
            ? QStringLiteral(
                "  INSERT INTO AuditTrail (Id, ChangedAt, Login, Action, TableName, RowKey,"
                "   TypeName, OldValues, NewValues, ChangeSet) OVERRIDING SYSTEM VALUE"
                "  VALUES (row_id, to_char(now() AT TIME ZONE 'UTC',"
                " 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'),"
                "   session_user, TG_OP, TG_ARGV[0], (changed->>TG_ARGV[1])::bigint, type_name,"
                "   old_row::text, new_row::text, change_set);")
            : QStringLiteral(
                "  INSERT INTO AuditTrail (ChangedAt, Login, Action, TableName, RowKey, TypeName,"
                "   OldValues, NewValues)"
                "  VALUES (to_char(now() AT TIME ZONE 'UTC', "
                "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'),"
                "   session_user, TG_OP, TG_ARGV[0], (changed->>TG_ARGV[1])::bigint, type_name,"
                "   old_row::text, new_row::text);");
    return QStringLiteral("CREATE OR REPLACE FUNCTION WriteAudit() RETURNS trigger LANGUAGE plpgsql"
                          " SECURITY DEFINER SET search_path = ")
           + schemaName
           + QStringLiteral(
               ", pg_temp AS $$"
               " DECLARE"
               "  old_row jsonb := CASE WHEN TG_OP = 'INSERT' THEN NULL ELSE to_jsonb(OLD) END;"
               "  new_row jsonb := CASE WHEN TG_OP = 'DELETE' THEN NULL ELSE to_jsonb(NEW) END;"
               "  changed jsonb := COALESCE(new_row, old_row);"
               "  type_name text;")
           + declare
           + QStringLiteral(
               " BEGIN"
               "  IF TG_ARGV[0] = 'Themes' THEN"
               "   type_name := changed->>'name';"
               "  ELSIF TG_ARGV[0] = 'Mixs' THEN"
               "   SELECT Name INTO type_name FROM Themes"
               "    WHERE Theme = (changed->>'theme')::bigint;"
               "  ELSE"
               "   SELECT t.Name INTO type_name FROM Mixs m JOIN Themes t ON t.Theme = m.Theme"
               "    WHERE m.Mix = (changed->>'mix')::bigint;"
               "  END IF;")
           + number + insert + QStringLiteral("  RETURN NULL; END $$");
}

void createOnServer(const QSqlDatabase &db)
{
    CatalogueSchema::exec(db, createTableStatement(true));
    CatalogueSchema::exec(db, QStringLiteral("REVOKE ALL ON AuditTrail FROM PUBLIC"));
    CatalogueSchema::exec(db, writeAuditFunction(schemaNameOf(db), false));
    for (const AuditedTable &table : tableList()) {
        for (const char *event : events) {
            const QString action = QString::fromLatin1(event).toUpper();
            const QString when = action == QLatin1String("UPDATE")
                                     ? QStringLiteral(" WHEN (OLD.* IS DISTINCT FROM NEW.*)")
                                     : QString();
            CatalogueSchema::exec(db,
                                  QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW%5"
                                                 " EXECUTE FUNCTION WriteAudit('%3', '%4')")
                                      .arg(triggerName(table.table, event), action, table.table,
                                           table.key.toLower(), when));
        }
    }
}

QString quoted(const QString &text)
{
    QString value = text;
    value.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

} // namespace

QStringList columns(int version)
{
    QStringList names{Column::Id,       Column::ChangedAt, Column::Login,
                      Column::Action,   Column::TableName, Column::RowKey,
                      Column::TypeName, Column::OldValues, Column::NewValues};
    if (version >= ChangeSetVersion)
        names << Column::ChangeSet;
    return names;
}

QStringList auditedTables()
{
    QStringList names;
    for (const AuditedTable &table : tableList())
        names << table.table;
    return names;
}

QStringList auditedColumns(const QString &table)
{
    for (const AuditedTable &audited : tableList())
        if (audited.table.compare(table, Qt::CaseInsensitive) == 0)
            return audited.columns;
    return {};
}

QStringList triggerNames()
{
    QStringList names;
    for (const AuditedTable &table : tableList())
        for (const char *event : events)
            names << triggerName(table.table, event);
    return names;
}

void create(const QSqlDatabase &db)
{
    if (ServerSchema::isServer(db))
        createOnServer(db);
    else
        createInFile(db);
}

void addChangeSet(const QSqlDatabase &db)
{
    CatalogueSchema::exec(db, QStringLiteral("ALTER TABLE AuditTrail ADD COLUMN ChangeSet BIGINT"));
    // The history reads each change set whole, in the order the sets began; a
    // row without one is a set of its own.
    CatalogueSchema::exec(db, QStringLiteral("CREATE INDEX AuditTrailChangeSet ON AuditTrail"
                                             " ((COALESCE(ChangeSet, Id)), Id)"));
    if (ServerSchema::isServer(db))
        CatalogueSchema::exec(db, writeAuditFunction(schemaNameOf(db), true));
}

void nameLogin(const QSqlDatabase &db, const QString &login)
{
    if (ServerSchema::isServer(db))
        return;
    AuditChangeSet::follow(db);
    // A temporary trigger lives as long as the connection and is seen by no
    // other; it may watch a table of the file and read nothing but its own row.
    CatalogueSchema::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS temp.AuditLogin"));
    CatalogueSchema::exec(
        db, QStringLiteral("CREATE TEMP TRIGGER AuditLogin AFTER INSERT ON main.AuditTrail"
                           " WHEN NEW.Login IS NULL OR NEW.ChangeSet IS NULL BEGIN"
                           " UPDATE AuditTrail SET Login = COALESCE(Login, %1),"
                           " ChangeSet = COALESCE(ChangeSet, %2(NEW.Id)) WHERE Id = NEW.Id; END")
                .arg(quoted(login), QLatin1String(AuditChangeSet::FunctionName)));
}

void recordUpgrade(const QSqlDatabase &db, int from, int to)
{
    const bool server = ServerSchema::isServer(db);
    const QString now =
        server ? QStringLiteral(
            "to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')")
               : QStringLiteral("strftime('%Y-%m-%dT%H:%M:%fZ', 'now')");
    const QString login = server ? QStringLiteral("session_user") : QStringLiteral(":Login");
    SqlStatement::execute(
        db,
        QStringLiteral("INSERT INTO AuditTrail (ChangedAt, Login, Action, TableName, RowKey,"
                       " TypeName, OldValues, NewValues) VALUES (%1, %2, 'UPGRADE',"
                       " 'SchemaVersion', :Key, NULL, :Old, :New)")
            .arg(now, login),
        {{QStringLiteral("Login"), osLogin()},
         {QStringLiteral("Key"), to},
         {QStringLiteral("Old"), QStringLiteral("{\"Version\": %1}").arg(from)},
         {QStringLiteral("New"), QStringLiteral("{\"Version\": %1}").arg(to)}});
}

QString osLogin()
{
#ifdef Q_OS_UNIX
    if (const passwd *entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
#endif
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? qEnvironmentVariable("USERNAME") : user;
}

} // namespace AuditTrail
