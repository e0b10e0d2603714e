/*
 * Runs the health check of one catalogue. examine opens it without preparing it and notes the
 * login and whether it may be written. Inside one read snapshot it then checks the schema version
 * and columns, a server's rights and the keys, and reads the revision and the fingerprint. Each
 * check adds sentences to the report's problems, and look turns a thrown error into one more
 * problem instead of ending examine. The connection is closed before a file that exists gets
 * SQLite's quick check, which is run on the path.
 */
#include "cataloguehealth.h"

#include "audittrail.h"
#include "cataloguecheck.h"
#include "catalogueconnection.h"
#include "cataloguefingerprint.h"
#include "cataloguerevision.h"
#include "catalogueschema.h"
#include "catalogueversion.h"
#include "readsnapshot.h"
#include "serveraddress.h"
#include "serverrights.h"
#include "serverschema.h"
#include "sqlstatement.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace CatalogueHealth {

namespace {

// Returns the first column of the first row, or 0 when the statement returns no row; finish
// releases the result before the next statement runs in the same snapshot.
qint64 countOf(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query = SqlStatement::execute(db, sql, {});
    const qint64 count = query.next() ? query.value(0).toLongLong() : 0;
    SqlStatement::checkEnd(db, query);
    query.finish();
    return count;
}

// Runs one look; a failure of its own is a problem, not the end of the check.
void look(Report &report, const std::function<void()> &check)
{
    // Only VelmarError is caught here; any other exception passes on to the caller.
    try {
        check();
    } catch (const VelmarError &error) {
        report.problems << error.fullText();
    }
}

void checkSchema(Report &report, const QSqlDatabase &db)
{
    const int version = CatalogueVersion::read(db);
    // A version read as 0 or below is reported as 1; for example, a read of 0 with program version
    // 3 gives the message that version 1 is older than the program.
    report.schemaVersion = qMax(version, 1);
    // Newer is judged from the raw version read, older from the value raised to at least 1.
    if (version > report.programVersion)
        report.problems << QStringLiteral("Каталог версии %1 записан более новой программой "
                                          "(эта работает с версией %2).")
                               .arg(version)
                               .arg(report.programVersion);
    else if (report.schemaVersion < report.programVersion)
        report.problems << QStringLiteral("Каталог версии %1 старее программы (версия %2): "
                                          "обновите его командой velmarident upgrade-catalogue.")
                               .arg(report.schemaVersion)
                               .arg(report.programVersion);
    // Wrapped in its own look so that a missing column becomes one problem and the rights and key
    // checks after checkSchema still run.
    look(report, [&] { CatalogueSchema::checkColumns(db, report.schemaVersion); });
}

// The tables the program reads, as far as the catalogue's version has them.
QStringList readTables(int version)
{
    // Written in lower case, the form in which they are looked up in the server's relation list
    // below.
    QStringList tables{QStringLiteral("themes"), QStringLiteral("mixs"),
                       QStringLiteral("components"), QStringLiteral("divides"),
                       QStringLiteral("dividefull")};
    // The revision table is expected from version 2 and the audit trail from version 3.
    if (version >= 2)
        tables << QStringLiteral("cataloguerevision");
    if (version >= 3)
        tables << QStringLiteral("audittrail");
    return tables;
}

void checkServerRights(Report &report, const QSqlDatabase &db)
{
    // Relies on schemaVersion already being set, so checkSchema must run before this.
    QStringList tables = readTables(report.schemaVersion);
    tables << QStringLiteral("schemaversion");
    const QStringList present = ServerSchema::relations(db);
    for (const QString &table : std::as_const(tables)) {
        // A table that does not exist is skipped, so its absence gives no rights problem here.
        if (!present.contains(table))
            continue;
        // count(*) without FROM yields one row: 1 when the login may SELECT the table, 0 when it
        // may not.
        if (countOf(db, QStringLiteral("SELECT count(*) WHERE has_table_privilege(current_user,"
                                       " '%1', 'SELECT')")
                            .arg(table))
            == 0)
            report.problems << QStringLiteral("Пользователь %1 не может читать таблицу %2.")
                                   .arg(report.login, table);
    }
    // Rights to change: all four tables with all three rights, or none.
    const qint64 granted =
        countOf(db, QStringLiteral("SELECT count(*) FROM"
                                   " unnest(ARRAY['themes', 'mixs', 'components', 'divides']) t,"
                                   " unnest(ARRAY['INSERT', 'UPDATE', 'DELETE']) r"
                                   " WHERE has_table_privilege(current_user, t, r)"));
    // Four tables times three rights make 12 pairs: 0 means a read-only login and 12 full rights,
    // while a count such as 8 is reported as 8 of 12.
    if (granted != 0 && granted != 12)
        report.problems << QStringLiteral("У пользователя %1 неполные права на изменение "
                                          "каталога (%2 из 12): повторите раздачу прав ролям.")
                               .arg(report.login)
                               .arg(granted);
}

void checkKeys(Report &report, const QSqlDatabase &db)
{
    // The join matches either end, so one ratio may count twice; only whether the count is above 0
    // matters.
    if (countOf(db, QStringLiteral("SELECT count(*) FROM Divides d JOIN Components c"
                                   " ON c.Component = d.CompIndex1 OR c.Component = d.CompIndex2"
                                   " WHERE c.Mix <> d.Mix"))
        > 0)
        report.problems << QStringLiteral("В каталоге есть соотношения, концы которых "
                                          "принадлежат другому сорту.");
    // Sums grades without a type, components without a grade, and ratios missing their grade or
    // either end; such a ratio counts once however many of its references are gone.
    const qint64 orphans =
        countOf(db, QStringLiteral(
                        "SELECT (SELECT count(*) FROM Mixs WHERE Theme NOT IN"
                        " (SELECT Theme FROM Themes))"
                        " + (SELECT count(*) FROM Components WHERE Mix NOT IN"
                        " (SELECT Mix FROM Mixs))"
                        " + (SELECT count(*) FROM Divides WHERE Mix NOT IN (SELECT Mix FROM Mixs)"
                        " OR CompIndex1 NOT IN (SELECT Component FROM Components)"
                        " OR CompIndex2 NOT IN (SELECT Component FROM Components))"));
    if (orphans > 0)
        report.problems << QStringLiteral("В каталоге %1 строк, чей сорт, тип или компонент "
                                          "удалён.")
                               .arg(orphans);
    // Only a server keeps key sequences, so a file skips this part.
    if (ServerSchema::isServer(db)) {
        for (const auto &[table, key] :
             {std::pair{"themes", "theme"}, std::pair{"mixs", "mix"},
              std::pair{"components", "component"}, std::pair{"divides", "divide"}}) {
            // Gives 1 when the table's serial sequence last handed out a value below its largest
            // key; for example, a last_value of 10 with max(mix) at 15 means the next default key
            // collides with one already used.
            const qint64 behind = countOf(
                db, QStringLiteral("SELECT count(*) FROM pg_sequences s WHERE s.schemaname ="
                                   " current_schema() AND s.sequencename ="
                                   " split_part(pg_get_serial_sequence('%1', '%2'), '.', 2)"
                                   " AND s.last_value < (SELECT max(%2) FROM %1)")
                        .arg(QLatin1String(table), QLatin1String(key)));
            if (behind > 0)
                report.problems << QStringLiteral("Счётчик ключей таблицы %1 отстал от её "
                                                  "ключей: новая запись будет отклонена.")
                                       .arg(QLatin1String(table));
        }
    }
    // AuditTrail exists only from version 3.
    if (report.schemaVersion >= 3) {
        const qint64 unknown = countOf(db, QStringLiteral("SELECT count(*) FROM AuditTrail WHERE"
                                                          " Action NOT IN ('INSERT', 'UPDATE',"
                                                          " 'DELETE', 'UPGRADE')"));
        if (unknown > 0)
            report.problems << QStringLiteral("В журнале изменений %1 строк с неизвестным "
                                              "действием.")
                                   .arg(unknown);
    }
}

} // namespace

Report examine(const QString &location, int busyTimeoutMs)
{
    Report report;
    // Set first because checkSchema compares the catalogue's version with it.
    report.programVersion = CatalogueSchema::CurrentVersion;
    const bool server = ServerAddress::isServer(location);
    // A server address is stored without its password, a file by its absolute path.
    report.location =
        server ? ServerAddress::withoutPassword(location) : QFileInfo(location).absoluteFilePath();
    // The operating-system login is kept unless a server is opened, in which case the server's
    // login replaces it.
    report.login = AuditTrail::osLogin();
    const QString name = CatalogueConnection::uniqueName();
    try {
        const QSqlDatabase db = CatalogueConnection::openUnprepared(location, name, busyTimeoutMs);
        if (server)
            report.login = ServerRights::login(db);
        report.mayWrite = !CatalogueConnection::isReadOnly(db);
        // One look covers the whole group: once a step throws, the later steps are skipped (a
        // failed key check leaves the revision and fingerprint unset), but examine still returns.
        look(report, [&] {
            // One snapshot spans every check, so the counts, revision and fingerprint all describe
            // the same state.
            const ReadSnapshot snapshot(db);
            checkSchema(report, db);
            if (server)
                checkServerRights(report, db);
            checkKeys(report, db);
            report.revision = CatalogueRevision::read(db);
            report.fingerprint = CatalogueFingerprint::compute(db);
        });
    } catch (const VelmarError &error) {
        report.problems << error.fullText();
    }
    // Runs whether or not the open succeeded.
    CatalogueConnection::close(name);
    // Only a file that exists is quick-checked; an empty answer means the check found nothing.
    if (!server && QFileInfo::exists(location)) {
        const QString found = CatalogueCheck::quickCheck(location);
        if (!found.isEmpty())
            report.problems << QStringLiteral("Проверка целостности файла: %1").arg(found);
    }
    return report;
}

} // namespace CatalogueHealth
