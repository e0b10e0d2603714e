#include "catalogueconnection.h"

#include "audittrail.h"
#include "catalogueerror.h"
#include "catalogueversion.h"
#include "regularfile.h"
#include "serveraddress.h"
#include "serverconnection.h"
#include "servererror.h"
#include "serverrights.h"
#include "serverschema.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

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
// SQLITE_READONLY_ROLLBACK: a change that another program left unfinished must
// be undone first, and this connection may not write.
constexpr int ReadOnlyRollback = ReadOnly | (3 << 8);

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

#ifdef Q_OS_UNIX
bool allowed(const QString &path, int mode)
{
    return ::access(QFile::encodeName(path).constData(), mode) == 0;
}
#endif

bool mayWrite(const QString &path)
{
#ifdef Q_OS_UNIX
    return allowed(path, W_OK);
#else
    return QFileInfo(path).isWritable();
#endif
}

// Why this user cannot read the catalogue at all: the folder may not be
// entered or the file may not be read. Empty when both are allowed.
QString missingReadRight(const QString &path)
{
#ifdef Q_OS_UNIX
    if (!allowed(folderOf(path), X_OK))
        return QStringLiteral("Нет права входа в папку %1.").arg(native(folderOf(path)));
    if (QFileInfo::exists(path) && !allowed(path, R_OK))
        return QStringLiteral("Нет права чтения файла %1.").arg(native(path));
#else
    Q_UNUSED(path)
#endif
    return QString();
}

// Why this user may not change the catalogue: writing changes the file and, for
// the time of each change, creates its journal beside it. Empty when both are
// allowed.
QString missingWriteRight(const QString &path)
{
    if (!mayWrite(path))
        return QStringLiteral("Нет права записи в файл %1.").arg(native(path));
    if (!mayWrite(folderOf(path))) {
        return QStringLiteral("Нет права записи в папку %1 (в ней на время каждого изменения "
                              "создаётся журнал каталога).")
            .arg(native(folderOf(path)));
    }
    return QString();
}

QString interruptedChangeText(const QString &path)
{
    return QStringLiteral("Последнее изменение каталога было прервано (остался журнал %1-journal), "
                          "а отменить его может только программа с правом записи в файл %1 и в "
                          "папку %2. Откройте каталог такой программой.")
        .arg(native(path), native(folderOf(path)));
}

QString reasonFor(const QString &path, const QSqlError &error)
{
    const int extended = error.nativeErrorCode().toInt();
    const int code = extended & 0xff;
    const QString driverText = error.text().trimmed();
    QString reason;
    if (extended == ReadOnlyRollback)
        return interruptedChangeText(path);
    switch (code) {
    case Busy:
    case Locked:
        reason = QStringLiteral("База данных занята другой программой.");
        break;
    case ReadOnly:
        reason = missingWriteRight(path);
        if (reason.isEmpty())
            reason = QStringLiteral("Нет доступа на запись.");
        break;
    case NotADatabase:
        reason = QStringLiteral("Файл не является базой данных SQLite.");
        break;
    case CantOpen:
        reason = missingReadRight(path);
        if (reason.isEmpty())
            reason = missingWriteRight(path);
        if (reason.isEmpty())
            reason = QStringLiteral("Файл не удаётся открыть.");
        break;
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

// True for a file whose header says it is kept in WAL mode (write version 2).
bool headerSaysWal(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.startsWith("SQLite format 3") && header.at(18) == 2;
}

// A catalogue is kept with the rollback journal: a reader needs nothing but
// the right to read the file, takes a shared lock for each reading and so sees
// every change committed before it. A catalogue still in WAL mode (written by
// an earlier version) is switched back when no other program has it open; the
// switch does not wait for them.
void useRollbackJournal(const QSqlDatabase &db, const QString &path, int busyTimeoutMs)
{
    QSqlQuery mode(db);
    if (!mode.exec(QStringLiteral("PRAGMA journal_mode")) || !mode.next()
        || mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return;
    mode.finish();
    run(db, path, QStringLiteral("PRAGMA busy_timeout=0"));
    QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    run(db, path, QStringLiteral("PRAGMA busy_timeout=%1").arg(busyTimeoutMs));
}

void checkAndPrepare(const QSqlDatabase &db, const QString &path, bool writable, int busyTimeoutMs)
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
    if (!writable)
        return;
    // A long change (an import) keeps its pages in memory until it commits:
    // writing them out earlier would lock every reader out for the rest of it.
    run(db, path, QStringLiteral("PRAGMA cache_spill=OFF"));
    useRollbackJournal(db, path, busyTimeoutMs);
}

const QString readOnlyOption = QStringLiteral("QSQLITE_OPEN_READONLY");

} // namespace

// The file behind a connection's database name.
QString fileOf(const QSqlDatabase &db)
{
    if (ServerSchema::isServer(db))
        return ServerConnection::locationOf(db);
    return db.databaseName();
}

QString uniqueName()
{
    return QStringLiteral("velmar-catalogue-%1").arg(connectionCounter.fetchAndAddRelaxed(1) + 1);
}

QString sqliteVersion()
{
    static const QString version = [] {
        QString found;
        const QString name = uniqueName();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QStringLiteral(":memory:"));
            if (db.open()) {
                QSqlQuery query(db);
                if (query.exec(QStringLiteral("SELECT sqlite_version()")) && query.next())
                    found = query.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return found;
    }();
    return version;
}

QString openErrorText(const QString &path, const QString &reason)
{
    return QStringLiteral("Невозможно открыть базу данных : %1\n%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

namespace {

QSqlDatabase openFile(const QString &path, const QString &connectionName, int busyTimeoutMs,
                      bool prepared)
{
    // The folder must be entered and the file read; SQLite would create a
    // missing file, and a missing catalogue is an error. A folder, a FIFO or a
    // device is named as what it is.
    if (const QString reason = missingReadRight(path); !reason.isEmpty())
        throw CatalogueError(openErrorText(path, reason));
    if (const QString reason = RegularFile::notRegularReason(path); !reason.isEmpty())
        throw CatalogueError(openErrorText(path, reason));

    // A catalogue this user may not change is opened read-only: reading works
    // as for everyone, and every reading sees what the editors committed.
    const bool writable = missingWriteRight(path).isEmpty();
    if (!writable && headerSaysWal(path)
        && !(QFileInfo::exists(path + QStringLiteral("-wal"))
             && QFileInfo::exists(path + QStringLiteral("-shm")))) {
        throw CatalogueError(openErrorText(
            path, QStringLiteral("Каталог в режиме WAL, а права записи в папку %1 нет: прочитать "
                                 "его можно, только пока он открыт программой с правом записи. "
                                 "Откройте его один раз такой программой: она переведёт каталог "
                                 "на обычный журнал.")
                      .arg(native(folderOf(path)))));
    }
    QStringList options{QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs)};
    if (!writable)
        options << readOnlyOption;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    db.setConnectOptions(options.join(QLatin1Char(';')));
    try {
        if (!db.open())
            throw CatalogueError(reasonFor(path, db.lastError()));
        checkAndPrepare(db, path, writable, busyTimeoutMs);
        // The audit trail names who changed the file: the login of this user.
        if (prepared && CatalogueVersion::prepare(db, writable) >= AuditTrail::ChangeSetVersion
            && writable)
            AuditTrail::nameLogin(db, AuditTrail::osLogin());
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

} // namespace

QSqlDatabase open(const QString &path, const QString &connectionName, int busyTimeoutMs)
{
    if (ServerAddress::isServer(path))
        return ServerConnection::open(path, connectionName, busyTimeoutMs);
    return openFile(path, connectionName, busyTimeoutMs, true);
}

QSqlDatabase openUnprepared(const QString &path, const QString &connectionName, int busyTimeoutMs)
{
    if (ServerAddress::isServer(path))
        return ServerConnection::openUnprepared(path, connectionName, busyTimeoutMs);
    return openFile(path, connectionName, busyTimeoutMs, false);
}

QString beginWriteStatement(const QSqlDatabase &db)
{
    return ServerSchema::isServer(db) ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
}

bool isReadOnly(const QSqlDatabase &db)
{
    // An older catalogue that this program may not upgrade is only read.
    if (!CatalogueVersion::heldBackText(db).isEmpty())
        return true;
    if (ServerSchema::isServer(db))
        return !ServerRights::mayWrite(db);
    return db.connectOptions().split(QLatin1Char(';')).contains(readOnlyOption);
}

QString readOnlyText(const QSqlDatabase &db)
{
    if (const QString heldBack = CatalogueVersion::heldBackText(db); !heldBack.isEmpty())
        return heldBack;
    const QString path = fileOf(db);
    const QString text =
        QStringLiteral("Каталог %1 открыт только для чтения: изменения не сохраняются.")
            .arg(ServerSchema::isServer(db) ? path : native(path));
    if (ServerSchema::isServer(db)) {
        return text
               + QStringLiteral(" Сервер не разрешает пользователю %1 изменять каталог.")
                     .arg(ServerRights::login(db));
    }
    const QString missing = missingWriteRight(path);
    return missing.isEmpty() ? text : text + QLatin1Char(' ') + missing;
}

QString busyText()
{
    return QStringLiteral("База данных занята другой программой: её запись не закончилась за "
                          "время ожидания, изменение не сохранено.");
}

QString statementError(const QSqlDatabase &db, const QSqlError &error)
{
    if (ServerSchema::isServer(db))
        return ServerError::statementText(db, error);
    const int code = error.nativeErrorCode().toInt() & 0xff;
    const QString driverText = error.text().trimmed();
    if (error.nativeErrorCode().toInt() == ReadOnlyRollback)
        return interruptedChangeText(fileOf(db));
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
    // SQLite's codes are numbers; the server's are five-character SQLSTATEs,
    // and a server's damaged data is its administrator's to find.
    bool number = false;
    error.nativeErrorCode().toInt(&number);
    if (!number || error.nativeErrorCode().size() == 5)
        return false;
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == Corrupt || code == NotADatabase;
}

void close(const QString &connectionName)
{
    ServerConnection::forget(connectionName);
    ServerRights::forget(connectionName);
    CatalogueVersion::forget(connectionName);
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
