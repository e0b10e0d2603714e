#include "catalogueconnection.h"

#include "catalogueerror.h"
#include "catalogueversion.h"
#include "regularfile.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace CatalogueConnection {

namespace {

QAtomicInt connectionCounter;

// SQLite's primary result codes that the reasons below tell apart.
enum SqliteCode {
    Busy = 5,
    Locked = 6,
    ReadOnly = 8,
    Corrupt = 11,
    CantOpen = 14,
    NotADatabase = 26
};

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
    if (query.lastError().isValid())
        throw CatalogueError(reasonFor(path, query.lastError()));
}

int count(const QSqlDatabase &db, const QString &path, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw CatalogueError(reasonFor(path, query.lastError()));
    const int value = query.next() ? query.value(0).toInt() : 0;
    if (query.lastError().isValid())
        throw CatalogueError(reasonFor(path, query.lastError()));
    return value;
}

void checkAndPrepare(const QSqlDatabase &db, const QString &path, bool writable)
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
    // No write lock is taken here: a reader never waits for another program's
    // write. Only a catalogue not yet in WAL mode is switched, once.
    if (!writable)
        return;
    QSqlQuery mode(db);
    if (mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next()
        && mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
        return;
    mode.finish();
    run(db, path, QStringLiteral("PRAGMA journal_mode=WAL"));
}

bool mayWrite(const QString &path)
{
#ifdef Q_OS_UNIX
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
#else
    return QFileInfo(path).isWritable();
#endif
}

enum class Access {
    ReadWrite, // the file and its folder can be written
    ReadOnly,  // read-only, through the -wal and -shm files that already exist
    Immutable, // read-only, without creating -wal and -shm files
};

// A catalogue that this user may not change is opened read-only. SQLite reads a
// WAL catalogue read-only through its -wal and -shm files; when they are not
// there it would create them (owned by this user, with the catalogue's rights,
// possibly blocking its owner), or fail in a read-only folder. Then the file is
// opened as immutable: read as it is, no side files, no locks.
Access accessFor(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (mayWrite(path) && mayWrite(folder))
        return Access::ReadWrite;
    if (QFileInfo::exists(path + QStringLiteral("-wal"))
        && QFileInfo::exists(path + QStringLiteral("-shm")))
        return Access::ReadOnly;
    return Access::Immutable;
}

const QString readOnlyOption = QStringLiteral("QSQLITE_OPEN_READONLY");

} // namespace

QString fileOf(const QSqlDatabase &db)
{
    const QString name = db.databaseName();
    return name.startsWith(QLatin1String("file:")) ? QUrl(name).toLocalFile() : name;
}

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
    // SQLite would create a missing file; a missing catalogue is an error. A
    // folder, a FIFO or a device is named as what it is.
    if (const QString reason = RegularFile::notRegularReason(path); !reason.isEmpty())
        throw CatalogueError(openErrorText(path, reason));

    const Access access = accessFor(path);
    QStringList options{QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs)};
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    if (access == Access::Immutable) {
        QUrl uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        uri.setQuery(QStringLiteral("mode=ro&immutable=1"));
        options << QStringLiteral("QSQLITE_OPEN_URI");
        db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    } else {
        db.setDatabaseName(path);
    }
    if (access != Access::ReadWrite)
        options << readOnlyOption;
    db.setConnectOptions(options.join(QLatin1Char(';')));
    try {
        if (!db.open())
            throw CatalogueError(reasonFor(path, db.lastError()));
        checkAndPrepare(db, path, access == Access::ReadWrite);
        CatalogueVersion::prepare(db, access == Access::ReadWrite);
    } catch (const CatalogueError &error) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        if (error.kind() == VelmarError::Kind::Damaged)
            throw;
        throw CatalogueError(openErrorText(path, error.message()), error.sqliteCode(),
                             error.detail(), error.kind());
    }
    return db;
}

bool isReadOnly(const QSqlDatabase &db)
{
    return db.connectOptions().split(QLatin1Char(';')).contains(readOnlyOption);
}

QString readOnlyText(const QSqlDatabase &db)
{
    return QStringLiteral("Каталог %1 открыт только для чтения: изменения не сохраняются.")
        .arg(QDir::toNativeSeparators(fileOf(db)));
}

QString busyText()
{
    return QStringLiteral("База данных занята другой программой: её запись не закончилась за "
                          "время ожидания, изменение не сохранено.");
}

QString statementError(const QSqlDatabase &db, const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    const QString driverText = error.text().trimmed();
    if (code == ReadOnly || (isReadOnly(db) && code == CantOpen))
        return readOnlyText(db);
    if (code == Busy || code == Locked)
        return QStringLiteral("%1 (%2)").arg(busyText(), driverText);
    return driverText;
}

QString damagedText(const QSqlDatabase &db)
{
    return QStringLiteral("Каталог %1 повреждён").arg(QDir::toNativeSeparators(fileOf(db)));
}

CatalogueError damagedError(const QSqlDatabase &db, const QSqlError &error)
{
    return CatalogueError(damagedText(db), error.nativeErrorCode().toInt(),
                          error.databaseText().trimmed().isEmpty() ? error.text().trimmed()
                                                                   : error.databaseText().trimmed(),
                          VelmarError::Kind::Damaged);
}

bool isDamage(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == Corrupt || code == NotADatabase;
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

QStringList files(const QString &path)
{
    return {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm"),
            path + QStringLiteral("-journal")};
}

} // namespace CatalogueConnection
