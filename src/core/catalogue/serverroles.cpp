/*
 * Works within the upgrading transaction so the objects an upgrade adds stay in the three
 * catalogue roles' scheme. becomeOwner() switches to the owner role before objects are created. A
 * superuser first hands that role whatever in the current schema another role owns. grant() then
 * grants the editor and reader roles their rights and reports them one line each. Both do nothing
 * unless all three roles exist, and all statements run through CatalogueSchema::exec on the given
 * connection.
 */
#include "serverroles.h"

#include "catalogueschema.h"
#include "sqlstatement.h"

#include <QSqlQuery>

namespace ServerRoles {

namespace {

// Only SET LOCAL ROLE uses this constant. The SQL strings spell the role names out.
const QString Owner = QStringLiteral("velmar_owner");

// Returns the first column of the first row, or an invalid QVariant when no row came, which reads
// as 0 or false.
QVariant valueOf(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query = SqlStatement::execute(db, sql, {});
    const QVariant value = query.next() ? query.value(0) : QVariant();
    SqlStatement::checkEnd(db, query);
    query.finish();
    return value;
}

// All three roles must exist. With only two, both public functions do nothing.
bool rolesExist(const QSqlDatabase &db)
{
    return valueOf(db, QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname IN"
                                      " ('velmar_owner', 'velmar_editor', 'velmar_reader')"))
               .toInt()
           == 3;
}

// quote_ident keeps the name valid when pasted as %1 into the GRANT statements, for example one
// with capitals.
QString schemaOf(const QSqlDatabase &db)
{
    return valueOf(db, QStringLiteral("SELECT quote_ident(current_schema())")).toString();
}

} // namespace

void becomeOwner(const QSqlDatabase &db)
{
    if (!rolesExist(db))
        return;
    // A superuser may switch to any role, so only a non-superuser is checked for membership.
    const bool superuser =
        valueOf(db, QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = session_user"))
            .toBool();
    // Relkinds 'r', 'p' and 'v' are ordinary tables, partitioned tables and views. Functions are
    // named by their full signature, so overloads are told apart.
    if (superuser) {
        // Tables, views and functions of the schema that another role owns.
        CatalogueSchema::exec(
            db, QStringLiteral(
                    "DO $own$ DECLARE object record; BEGIN"
                    " FOR object IN SELECT c.relname, c.relkind FROM pg_class c"
                    "  JOIN pg_namespace n ON n.oid = c.relnamespace"
                    "  WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v')"
                    "  AND pg_get_userbyid(c.relowner) <> 'velmar_owner' LOOP"
                    "  EXECUTE format('ALTER %s %I OWNER TO velmar_owner',"
                    "   CASE object.relkind WHEN 'v' THEN 'VIEW' ELSE 'TABLE' END, object.relname);"
                    " END LOOP;"
                    " FOR object IN SELECT p.oid::regprocedure AS signature FROM pg_proc p"
                    "  JOIN pg_namespace n ON n.oid = p.pronamespace"
                    "  WHERE n.nspname = current_schema()"
                    "  AND pg_get_userbyid(p.proowner) <> 'velmar_owner' LOOP"
                    "  EXECUTE format('ALTER FUNCTION %s OWNER TO velmar_owner', object.signature);"
                    " END LOOP; END $own$"));
    } else if (!valueOf(db, QStringLiteral("SELECT pg_has_role(session_user, 'velmar_owner',"
                                           " 'MEMBER')"))
                    .toBool()) {
        // A login that is neither a superuser nor a member keeps its own role, and objects belong
        // to it.
        return;
    }
    // SET LOCAL lasts only until the transaction ends.
    CatalogueSchema::exec(db, QStringLiteral("SET LOCAL ROLE ") + Owner);
}

QStringList grant(const QSqlDatabase &db)
{
    if (!rolesExist(db))
        return {};
    const QString schema = schemaOf(db);
    QStringList done;
    // A line is recorded only after its statement ran. A throwing exec leaves the rest undone.
    const auto run = [&](const QString &statement, const QString &what) {
        CatalogueSchema::exec(db, statement);
        done << what;
    };
    run(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO velmar_editor, velmar_reader").arg(schema),
        QStringLiteral("velmar_editor, velmar_reader: USAGE on schema %1").arg(schema));
    run(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO velmar_editor, velmar_reader")
            .arg(schema),
        QStringLiteral("velmar_editor, velmar_reader: SELECT on every table"));
    run(QStringLiteral("GRANT INSERT, UPDATE, DELETE ON %1.themes, %1.mixs, %1.components,"
                       " %1.divides TO velmar_editor")
            .arg(schema),
        QStringLiteral("velmar_editor: INSERT, UPDATE, DELETE on themes, mixs, components, "
                       "divides"));
    run(QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA %1 TO velmar_editor").arg(schema),
        QStringLiteral("velmar_editor: USAGE on the key sequences"));
    // Takes away the EXECUTE that PUBLIC has on functions by default, so only the editor role is
    // granted it below. This step is not listed in the result.
    CatalogueSchema::exec(
        db, QStringLiteral("REVOKE ALL ON ALL FUNCTIONS IN SCHEMA %1 FROM PUBLIC").arg(schema));
    run(QStringLiteral("GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %1 TO velmar_editor").arg(schema),
        QStringLiteral("velmar_editor: EXECUTE on the trigger functions"));
    // The revision is raised with the owner's rights, so editors need none on it.
    if (valueOf(db, QStringLiteral("SELECT count(*) FROM pg_proc p JOIN pg_namespace n"
                                   " ON n.oid = p.pronamespace WHERE n.nspname = current_schema()"
                                   " AND p.proname = 'raiserevision'"))
            .toInt()
        > 0) {
        // SECURITY DEFINER runs raiserevision with its owner's rights. The fixed search_path stops
        // the caller's path from steering name lookups inside it.
        CatalogueSchema::exec(db,
                              QStringLiteral("ALTER FUNCTION %1.raiserevision() SECURITY DEFINER"
                                             " SET search_path = %1, pg_temp")
                                  .arg(schema));
    }
    return done;
}

} // namespace ServerRoles
