#include "cataloguebackup.h"

#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "cataloguerevision.h"
#include "regularfile.h"
#include "serverschema.h"
#include "sqlstatement.h"
#include "targetworkfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace CatalogueBackup {

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

CatalogueError failure(const QString &dest, const QString &reason)
{
    return CatalogueError(
        QStringLiteral("Резервная копия каталога не записана : %1").arg(native(dest)), 0, reason);
}

bool sameFile(const QString &a, const QString &b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// SQLite's own check of the copy: every page and index readable and in order.
QString checkCopy(const QString &path)
{
    const QString name = CatalogueConnection::uniqueName();
    QString problem;
    {
        QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        copy.setDatabaseName(path);
        copy.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!copy.open()) {
            problem = copy.lastError().text();
        } else {
            QSqlQuery query(copy);
            if (!query.exec(QStringLiteral("PRAGMA quick_check")))
                problem = query.lastError().text();
            QStringList lines;
            while (problem.isEmpty() && query.next())
                lines << query.value(0).toString();
            if (problem.isEmpty() && query.lastError().isValid())
                problem = query.lastError().text();
            if (problem.isEmpty() && lines != QStringList{QStringLiteral("ok")})
                problem = lines.join(QLatin1Char('\n'));
            query.finish();
            copy.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}

} // namespace

void write(const QSqlDatabase &db, const QString &dest)
{
    const QString catalogue = CatalogueConnection::fileOf(db);
    // A server's database is copied by the server's own tools, which keep
    // its roles, rights and audit trail; a copy into a catalogue file keeps
    // the catalogue alone.
    if (ServerSchema::isServer(db)) {
        throw failure(dest, QStringLiteral("каталог на сервере %1 копирует сам сервер: pg_dump "
                                           "-Fc -d '%1' -f ФАЙЛ (восстанавливает pg_restore); "
                                           "копию в файл каталога делает velmarident "
                                           "copy-catalogue '%1' %2")
                                .arg(catalogue, native(dest)));
    }
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        if (sameFile(dest, catalogue + QLatin1String(suffix))) {
            throw failure(dest,
                          QStringLiteral("это файл самого каталога %1").arg(native(catalogue)));
        }
    }

    // VACUUM INTO writes a file that does not exist yet: the work file in
    // dest's folder, so a full disk shows before dest is touched, and the copy
    // is checked before it is renamed to dest in one step. What a killed
    // backup left there is cleared by the next one.
    if (const QString reason = RegularFile::notRegularTarget(dest); !reason.isEmpty())
        throw failure(dest, reason);
    TargetWorkFile work(dest, QStringLiteral("backup"));
    const QString copyPath = work.path();
    QString quoted = copyPath;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    QSqlQuery vacuum(db);
    if (!vacuum.exec(QStringLiteral("VACUUM INTO '%1'").arg(quoted))) {
        const CatalogueError error = SqlStatement::errorOf(db, vacuum);
        throw failure(dest, error.fullText());
    }
    vacuum.finish();
    if (const QString problem = checkCopy(copyPath); !problem.isEmpty())
        throw failure(dest, problem);
    work.putInPlace();
}

namespace {

// The revision the copy holds, read from the copy itself.
std::optional<qint64> revisionOf(const QString &path)
{
    const QString name = CatalogueConnection::uniqueName();
    std::optional<qint64> revision;
    {
        QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        copy.setDatabaseName(path);
        copy.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (copy.open())
            revision = CatalogueRevision::read(copy);
        copy.close();
    }
    QSqlDatabase::removeDatabase(name);
    return revision;
}

} // namespace

std::optional<qint64> write(const QString &location, const QString &dest, int busyTimeoutMs)
{
    const QString name = CatalogueConnection::uniqueName();
    try {
        write(CatalogueConnection::open(location, name, busyTimeoutMs), dest);
        CatalogueConnection::close(name);
    } catch (...) {
        CatalogueConnection::close(name);
        throw;
    }
    return revisionOf(dest);
}

} // namespace CatalogueBackup
