/*
 * Decides what happens to a catalogue whose stored schema version differs from CurrentVersion.
 * prepare() reads the version, refuses a newer one and checks the columns; for an older one it
 * either records a read-only notice or calls upgrade(). upgrade() takes the write lock, reads the
 * version again, keeps a copy of a file, runs the numbered steps in order, then writes the version
 * and an audit row before committing, or rolling back for a dry run. Notices for held-back
 * connections live in a mutex-guarded map keyed by connection name, which heldBackText() reads and
 * forget() clears.
 */
#include "catalogueversion.h"

#include "audittrail.h"
#include "cataloguebackup.h"
#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "cataloguenotices.h"
#include "catalogueschema.h"
#include "serveraddress.h"
#include "serverroles.h"
#include "serverschema.h"
#include "sqlstatement.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>

namespace CatalogueVersion {

namespace {

// Guards heldBackByConnection; holdBack, heldBackText and forget each lock it, so connections in
// different threads can note and query at once.
QMutex heldBackMutex;
QHash<QString, QString> heldBackByConnection;

// A catalogue written before versions were counted states 0: it is version 1.
int effective(int version)
{
    // upgrade() runs steps from effective(version) + 1, so a stated 0 gets the same steps as a 1,
    // starting at step 2.
    return qMax(version, 1);
}

QString shown(const QSqlDatabase &db)
{
    // Used only in the texts shown to the user.
    return QDir::toNativeSeparators(CatalogueConnection::fileOf(db));
}

// The copy is read through a connection of its own: the upgrading connection
// holds the write lock and so keeps everyone else's changes out meanwhile.
void keepCopy(const QString &path, const QString &copy)
{
    // A fresh name, so the reader never replaces another connection registered under the same
    // name.
    const QString name = CatalogueConnection::uniqueName();
    try {
        {
            QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            reader.setDatabaseName(path);
            // Opened read-only, so writing the copy cannot change the catalogue being upgraded.
            reader.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (!reader.open())
                throw CatalogueError(reader.lastError().text());
            CatalogueBackup::write(reader, copy);
            reader.close();
        }
        // The inner scope has already destroyed reader, so removeDatabase finds the connection no
        // longer in use.
        QSqlDatabase::removeDatabase(name);
    } catch (...) {
        // Removed on failure as well; the rethrow reaches upgrade(), which rolls back and reports
        // the copy as not made.
        QSqlDatabase::removeDatabase(name);
        throw;
    }
}

void holdBack(const QSqlDatabase &db, const QString &text)
{
    {
        QMutexLocker lock(&heldBackMutex);
        // A second notice for the same connection name replaces the first.
        heldBackByConnection.insert(db.connectionName(), text);
    }
    CatalogueNotices::publish(text);
}

} // namespace

int read(const QSqlDatabase &db)
{
    return CatalogueSchema::readVersion(db);
}

QString upgradeCopyPath(const QString &path, int version)
{
    // Example: path "a.cat" and version 3 give "a.cat.v3.bak"; if that exists, "a.cat.v3-2.bak",
    // then "-3" and so on.
    QString copy = QStringLiteral("%1.v%2.bak").arg(path).arg(version);
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = QStringLiteral("%1.v%2-%3.bak").arg(path).arg(version).arg(n);
    return copy;
}

Upgrade upgrade(const QSqlDatabase &db, bool dryRun)
{
    const QString path = CatalogueConnection::fileOf(db);
    const bool server = ServerSchema::isServer(db);
    Upgrade done;
    done.to = CatalogueSchema::CurrentVersion;
    // The write lock first, waiting as long as the busy timeout allows; then
    // the version again: another program may have upgraded meanwhile. On a
    // server the version table's lock keeps other upgrades out, and the one
    // transaction is the copy: a failed step leaves the catalogue as it was.
    try {
        CatalogueSchema::exec(db, CatalogueConnection::beginWriteStatement(db));
        if (server) {
            if (ServerSchema::relations(db).contains(QLatin1String("schemaversion")))
                CatalogueSchema::exec(db,
                                      QStringLiteral("LOCK TABLE SchemaVersion IN EXCLUSIVE MODE"));
            // New tables and functions belong to the catalogue's owner role,
            // as the roles script left the others.
            ServerRoles::becomeOwner(db);
        }
        done.from = effective(read(db));
        // Refused inside the transaction; the catch rolls back and wraps this text in the failure
        // message.
        if (done.from > CatalogueSchema::CurrentVersion) {
            throw CatalogueError(
                QStringLiteral("Каталог версии %1 записан более новой программой.").arg(done.from));
        }
        CatalogueSchema::checkColumns(db, done.from);
        if (done.from < CatalogueSchema::CurrentVersion) {
            // Only a file gets a copy; on a server, rolling back the transaction serves instead.
            if (!server && !dryRun) {
                done.copy = upgradeCopyPath(path, done.from);
                keepCopy(path, done.copy);
            }
            // The raw value, not effective(): a server catalogue stating 0 first gets the
            // statements of ServerSchema::versionTable.
            if (server && read(db) == 0)
                for (const QString &statement : ServerSchema::versionTable(done.from))
                    CatalogueSchema::exec(db, statement);
            // Example: from 2 with CurrentVersion 5 runs steps 3, 4 and 5 in that order.
            for (int version = done.from + 1; version <= CatalogueSchema::CurrentVersion; ++version)
                CatalogueSchema::upgradeStep(db, version);
            CatalogueSchema::writeVersion(db, CatalogueSchema::CurrentVersion);
            AuditTrail::recordUpgrade(db, done.from, CatalogueSchema::CurrentVersion);
            // Checked again inside the transaction, so a step that leaves a column missing fails
            // and is rolled back with the rest.
            CatalogueSchema::checkColumns(db, CatalogueSchema::CurrentVersion);
            done.upgraded = true;
        }
        // Grants are applied even when the catalogue was already current.
        if (server)
            done.grants = ServerRoles::grant(db);
        // A dry run rolls back the steps, the version and the audit row alike.
        CatalogueSchema::exec(db, dryRun ? QStringLiteral("ROLLBACK") : QStringLiteral("COMMIT"));
    } catch (const VelmarError &error) {
        // A plain query whose result is ignored, so a failed rollback cannot replace the error
        // being reported.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        QString text = QStringLiteral("Каталог не удалось обновить с версии %1 до версии %2: %3")
                           .arg(done.from)
                           .arg(CatalogueSchema::CurrentVersion)
                           .arg(error.fullText());
        // The copy is named only if it was made and is still on disk.
        if (!done.copy.isEmpty() && QFileInfo::exists(done.copy))
            text += QStringLiteral("\nКопия прежнего файла: %1")
                        .arg(QDir::toNativeSeparators(done.copy));
        throw CatalogueError(text);
    }
    return done;
}

int prepare(const QSqlDatabase &db, bool writable)
{
    const int version = read(db);
    if (version > CatalogueSchema::CurrentVersion) {
        throw CatalogueError(
            QStringLiteral("Каталог версии %1 записан более новой программой; эта программа "
                           "работает с каталогами до версии %2. Каталог не изменён.")
                .arg(version)
                .arg(CatalogueSchema::CurrentVersion));
    }
    // What the catalogue holds is checked before it is upgraded and after.
    CatalogueSchema::checkColumns(db, effective(version));
    // A current catalogue is returned at once, as stated.
    if (version >= CatalogueSchema::CurrentVersion)
        return version;
    const int current = CatalogueSchema::CurrentVersion;
    // A server catalogue is never upgraded here; the notice is recorded and the older version is
    // returned.
    if (ServerSchema::isServer(db)) {
        holdBack(db,
                 QStringLiteral(
                     "Каталог %1 записан в версии %2, более старой, чем версия "
                     "этой программы (%3), и открыт только для чтения: попросите администратора "
                     "обновить его командой «velmarident upgrade-catalogue %1», "
                     "выполненной от имени владельца каталога.")
                     .arg(shown(db))
                     .arg(effective(version))
                     .arg(current));
        return effective(version);
    }
    if (!writable) {
        holdBack(db, QStringLiteral("Каталог %1 записан в версии %2 и открыт только для чтения: "
                                    "эта программа работает с версией %3, а обновить каталог может "
                                    "только пользователь с правом записи в файл и его папку "
                                    "(«velmarident upgrade-catalogue %1»).")
                         .arg(shown(db))
                         .arg(effective(version))
                         .arg(current));
        return effective(version);
    }
    // Can still find nothing to do if another program upgraded after the read above; done.upgraded
    // is then false and nothing is announced.
    const Upgrade done = upgrade(db, false);
    if (done.upgraded) {
        CatalogueNotices::publish(
            QStringLiteral(
                "Каталог %1 обновлён с версии %2 до версии %3; копия прежнего файла: %4.")
                .arg(shown(db))
                .arg(done.from)
                .arg(done.to)
                .arg(QDir::toNativeSeparators(done.copy)));
    }
    // The program's version in both cases, since upgrade() returned without throwing.
    return current;
}

QString heldBackText(const QSqlDatabase &db)
{
    QMutexLocker lock(&heldBackMutex);
    // An empty string for a connection with nothing noted.
    return heldBackByConnection.value(db.connectionName());
}

void forget(const QString &connectionName)
{
    QMutexLocker lock(&heldBackMutex);
    heldBackByConnection.remove(connectionName);
}

Upgrade upgrade(const QString &location, int busyTimeoutMs, bool dryRun)
{
    const QString name = CatalogueConnection::uniqueName();
    Upgrade done;
    try {
        // A plain connection without prepare(), so opening it cannot trigger an upgrade of its
        // own.
        const QSqlDatabase db = CatalogueConnection::openUnprepared(location, name, busyTimeoutMs);
        // Only a file is checked up front; on a server, missing rights show up as a failing
        // statement inside the transaction.
        if (!ServerAddress::isServer(location) && CatalogueConnection::isReadOnly(db))
            throw CatalogueError(CatalogueConnection::readOnlyText(db));
        done = upgrade(db, dryRun);
    } catch (...) {
        // The connection is closed on both paths; a failure is rethrown after closing.
        CatalogueConnection::close(name);
        throw;
    }
    CatalogueConnection::close(name);
    return done;
}

} // namespace CatalogueVersion
