#include "catalogueversion.h"

#include "cataloguebackup.h"
#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "catalogueschema.h"
#include "serverschema.h"
#include "sqlstatement.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace CatalogueVersion {

namespace {

// A catalogue written before versions were counted states 0: it is version 1.
int effective(int version)
{
    return qMax(version, 1);
}

// The copy is read through a connection of its own: the upgrading connection
// holds the write lock and so keeps everyone else's changes out meanwhile.
void keepCopy(const QString &path, const QString &copy)
{
    const QString name = CatalogueConnection::uniqueName();
    try {
        {
            QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            reader.setDatabaseName(path);
            reader.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (!reader.open())
                throw CatalogueError(reader.lastError().text());
            CatalogueBackup::write(reader, copy);
            reader.close();
        }
        QSqlDatabase::removeDatabase(name);
    } catch (...) {
        QSqlDatabase::removeDatabase(name);
        throw;
    }
}

void upgrade(const QSqlDatabase &db, int from)
{
    const QString path = CatalogueConnection::fileOf(db);
    // The write lock first, waiting as long as the busy timeout allows; then
    // the version again: another program may have upgraded meanwhile.
    // On a server the version table's lock keeps other upgrades out, and the
    // one transaction is the copy: a failed step leaves the catalogue as it was.
    const bool server = ServerSchema::isServer(db);
    QString copy;
    try {
        CatalogueSchema::exec(db, CatalogueConnection::beginWriteStatement(db));
        if (server)
            CatalogueSchema::exec(db, QStringLiteral("LOCK TABLE SchemaVersion IN EXCLUSIVE MODE"));
        from = effective(read(db));
        if (from < CatalogueSchema::CurrentVersion) {
            if (!server) {
                copy = upgradeCopyPath(path, from);
                keepCopy(path, copy);
            }
            for (int version = from + 1; version <= CatalogueSchema::CurrentVersion; ++version)
                CatalogueSchema::upgradeStep(db, version);
            CatalogueSchema::writeVersion(db, CatalogueSchema::CurrentVersion);
        }
        CatalogueSchema::exec(db, QStringLiteral("COMMIT"));
    } catch (const VelmarError &error) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        QString text = QStringLiteral("Каталог не удалось обновить с версии %1 до версии %2: %3")
                           .arg(from)
                           .arg(CatalogueSchema::CurrentVersion)
                           .arg(error.fullText());
        if (!copy.isEmpty() && QFileInfo::exists(copy))
            text +=
                QStringLiteral("\nКопия прежнего файла: %1").arg(QDir::toNativeSeparators(copy));
        throw CatalogueError(text);
    }
}

} // namespace

int read(const QSqlDatabase &db)
{
    return CatalogueSchema::readVersion(db);
}

QString upgradeCopyPath(const QString &path, int version)
{
    QString copy = QStringLiteral("%1.v%2.bak").arg(path).arg(version);
    for (int n = 2; QFileInfo::exists(copy); ++n)
        copy = QStringLiteral("%1.v%2-%3.bak").arg(path).arg(version).arg(n);
    return copy;
}

int prepare(const QSqlDatabase &db, bool writable)
{
    int version = read(db);
    if (version > CatalogueSchema::CurrentVersion) {
        throw CatalogueError(
            QStringLiteral("Каталог версии %1 записан более новой программой; эта программа "
                           "работает с каталогами до версии %2. Каталог не изменён.")
                .arg(version)
                .arg(CatalogueSchema::CurrentVersion));
    }
    // What the catalogue holds is checked before it is upgraded and after.
    CatalogueSchema::checkColumns(db, effective(version));
    if (version < CatalogueSchema::CurrentVersion && writable) {
        upgrade(db, effective(version));
        version = CatalogueSchema::CurrentVersion;
        CatalogueSchema::checkColumns(db, version);
    }
    return effective(version);
}

} // namespace CatalogueVersion
