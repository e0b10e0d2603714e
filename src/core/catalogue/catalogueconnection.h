#pragma once

#include "catalogueerror.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

// The SQLite connection to a catalogue file, shared by the desktop program and the
// command-line tool: foreign keys on, the rollback journal, and a busy timeout so
// that one program waits for the other's write instead of failing at once.
// Several programs and several logins share one file: a reader needs only the
// right to read it and sees every committed change at its next reading; a writer
// keeps a change in memory until it commits, so readers wait only for the
// moment of the commit. Opening takes no lock. A catalogue this user may not
// change (a read-only file or folder, a read-only share) is opened read-only:
// reading works, an edit is refused at once with readOnlyText(). A folder or file
// that may not be read is named with the right that is missing.
namespace CatalogueConnection {

constexpr int DefaultBusyTimeoutMs = 5000;

// A connection name not used before in this process.
QString uniqueName();

// The version of the SQLite library the program reads catalogue files with
// ("3.40.1"), asked once of a connection to an empty database in memory;
// empty when none can be opened.
QString sqliteVersion();

// Opens the catalogue under the given connection name: a file, or a server
// address (postgresql://…, see ServerAddress), which ServerConnection opens and checks that it is a
// catalogue. Throws CatalogueError with
// "Невозможно открыть базу данных : <path>" and the reason on the next line; the
// connection is removed again in that case.
QSqlDatabase open(const QString &path, const QString &connectionName,
                  int busyTimeoutMs = DefaultBusyTimeoutMs);

// Opens the catalogue as open() does, but leaves its schema version alone:
// nothing is checked beyond its being a catalogue, nothing upgraded. For the
// commands that look at or upgrade the schema themselves (check,
// upgrade-catalogue). A file the user may not write is opened read-only; a
// server's rights are asked (ServerRights). Throws CatalogueError as open().
QSqlDatabase openUnprepared(const QString &path, const QString &connectionName,
                            int busyTimeoutMs = DefaultBusyTimeoutMs);

// The statement that starts a transaction which is going to write: a file's
// write lock is taken at once ("BEGIN IMMEDIATE", waiting as long as the busy
// timeout allows), so the change never fails half-way for a lock; a server
// locks the rows as they are written ("BEGIN").
QString beginWriteStatement(const QSqlDatabase &db);

// True for a connection opened read-only.
bool isReadOnly(const QSqlDatabase &db);

// "Каталог <file> открыт только для чтения: изменения не сохраняются.", then
// the right that is missing ("Нет права записи в папку <folder> ...").
QString readOnlyText(const QSqlDatabase &db);

// "База данных занята другой программой: её запись не закончилась за время
// ожидания, изменение не сохранено."
QString busyText();

// The text to show for a failed statement: a read-only catalogue and a writer
// that gave up waiting for another program's write say so; otherwise the
// driver's text.
QString statementError(const QSqlDatabase &db, const QSqlError &error);

// The catalogue file behind a connection; for a server, its address.
QString fileOf(const QSqlDatabase &db);

// "Каталог <file> повреждён".
QString damagedText(const QSqlDatabase &db);

// A read that failed part-way or met a damaged page: the catalogue is named as
// damaged, SQLite's reason is the detail, the kind is Damaged.
CatalogueError damagedError(const QSqlDatabase &db, const QSqlError &error);

// True for SQLite's answers that mean a damaged file (a malformed page, not a
// database at all).
bool isDamage(const QSqlError &error);

// Closes and removes the connection.
void close(const QString &connectionName);

// The message for a catalogue that cannot be opened.
QString openErrorText(const QString &path, const QString &reason);

// The catalogue file and the side files SQLite keeps beside it (-wal, -shm,
// -journal): no output may take the place of any of them.
QStringList files(const QString &path);

} // namespace CatalogueConnection
