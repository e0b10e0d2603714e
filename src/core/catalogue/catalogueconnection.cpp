#include "catalogueconnection.h"

#include "catalogueerror.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace CatalogueConnection {

namespace {

QAtomicInt connectionCounter;

// SQLite's primary result codes that the reasons below tell apart.
enum SqliteCode { Busy = 5, Locked = 6, ReadOnly = 8, CantOpen = 14, NotADatabase = 26 };

QString reasonFor(const QString &path, const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    const QString driverText = error.text().trimmed();
    QString reason;
    switch (code) {
    case Busy:
    case Locked:
        reason = QStringLiteral("База данных занята другой программой.");
        break;
    case ReadOnly:
        reason = QStringLiteral("Нет доступа на запись.");
        break;
    case NotADatabase:
        reason = QStringLiteral("Файл не является базой данных SQLite.");
        break;
    case CantOpen: {
        const QFileInfo dir(QFileInfo(path).absolutePath());
        reason = dir.isWritable() ? QStringLiteral("Файл не удаётся открыть.")
                                  : QStringLiteral("Нет доступа на запись в папку %1.")
                                        .arg(QDir::toNativeSeparators(dir.absoluteFilePath()));
        break;
    }
    default:
        break;
    }
    if (reason.isEmpty())
        return driverText;
    return driverText.isEmpty() ? reason : QStringLiteral("%1 (%2)").arg(reason, driverText);
}

// Runs one statement; throws the reason when it fails.
void run(const QSqlDatabase &db, const QString &path, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw CatalogueError(reasonFor(path, query.lastError()));
    while (query.next()) {
    }
}

int count(const QSqlDatabase &db, const QString &path, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw CatalogueError(reasonFor(path, query.lastError()));
    return query.next() ? query.value(0).toInt() : 0;
}

void checkAndPrepare(const QSqlDatabase &db, const QString &path)
{
    run(db, path, QStringLiteral("PRAGMA foreign_keys=ON"));
    // The first read of the file: fails here for a file that is not SQLite.
    const int objects =
        count(db, path,
              QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN "
                             "('Themes','Mixs','Components','Divides','DivideFull')"));
    if (objects != 5) {
        throw CatalogueError(QStringLiteral(
            "Файл не является каталогом: нет таблиц Themes, Mixs, Components, Divides."));
    }
    run(db, path, QStringLiteral("PRAGMA journal_mode=WAL"));
    // Take the write lock once and give it back: a read-only file or folder and a
    // catalogue that another program keeps locked are found now, not at the
    // first edit.
    run(db, path, QStringLiteral("BEGIN IMMEDIATE"));
    run(db, path, QStringLiteral("ROLLBACK"));
}

} // namespace

QString uniqueName()
{
    return QStringLiteral("velmar-catalogue-%1").arg(connectionCounter.fetchAndAddRelaxed(1) + 1);
}

QString openErrorText(const QString &path, const QString &reason)
{
    return QStringLiteral("Невозможно открыть базу данных : %1\n%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

QSqlDatabase open(const QString &path, const QString &connectionName, int busyTimeoutMs)
{
    // SQLite would create a missing file; a missing catalogue is an error.
    if (!QFileInfo(path).isFile())
        throw CatalogueError(openErrorText(path, QStringLiteral("Файл не найден.")));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    db.setDatabaseName(path);
    try {
        if (!db.open())
            throw CatalogueError(reasonFor(path, db.lastError()));
        checkAndPrepare(db, path);
    } catch (const CatalogueError &error) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw CatalogueError(openErrorText(path, error.message()));
    }
    return db;
}

void close(const QString &connectionName)
{
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

} // namespace CatalogueConnection
