#include "stagedfiles.h"

#include "checkedsavefile.h"
#include "exportleftovers.h"
#include "filewriteerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

std::filesystem::path native(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

[[noreturn]] void failed(const QString &target, const QString &reason)
{
    throw FileWriteError(QStringLiteral("Невозможно записать файл \"%1\": %2")
                             .arg(QDir::toNativeSeparators(target), reason));
}

QString reasonOf(const std::error_code &error)
{
    return QString::fromLocal8Bit(error.message());
}

// Only a file may be replaced: a folder (or anything else that is not a
// file) of a target's name stops the save before anything is written.
void requireReplaceable(const QString &target)
{
    std::error_code error;
    const std::filesystem::file_status status =
        std::filesystem::symlink_status(native(target), error);
    if (error || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status)
        || std::filesystem::is_symlink(status))
        return;
    failed(target, reasonOf(std::make_error_code(std::filesystem::is_directory(status)
                                                     ? std::errc::is_a_directory
                                                     : std::errc::invalid_argument)));
}

const QString FolderPrefix = QStringLiteral(".velmar-export-");
const QString LockName = QStringLiteral("lock");
const QString JournalName = QStringLiteral("journal");
// The journal's lines: "move <index> <target>" and "remove <file>".
const QString MoveLine = QStringLiteral("move ");
const QString RemoveLine = QStringLiteral("remove ");

std::function<void(int)> &moveHook()
{
    static std::function<void(int)> hook;
    return hook;
}

// Completes the moves and removals a folder's journal lists.
void rollForward(const QDir &staged, const QByteArray &journal)
{
    std::error_code ignored;
    for (const QByteArray &raw : journal.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(MoveLine)) {
            const QString rest = line.mid(MoveLine.size());
            const qsizetype space = rest.indexOf(QLatin1Char(' '));
            const QString file = staged.filePath(QStringLiteral("new-") + rest.left(space));
            const QString target =
                QString::fromUtf8(QByteArray::fromPercentEncoding(rest.mid(space + 1).toLatin1()));
            if (space > 0 && QFileInfo::exists(file))
                std::filesystem::rename(native(file), native(target), ignored);
        } else if (line.startsWith(RemoveLine)) {
            const QFileInfo file(QString::fromUtf8(
                QByteArray::fromPercentEncoding(line.mid(RemoveLine.size()).toLatin1())));
            if (file.isFile() && !file.isSymLink())
                QFile::remove(file.filePath());
        }
    }
}

} // namespace

void StagedFiles::recoverAbandoned(const QString &folder)
{
    const QDir dir(folder);
    const QStringList found = dir.entryList({FolderPrefix + QLatin1Char('*')},
                                            QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &name : found) {
        QDir staged(dir.filePath(name));
        // A live process holds its folder's lock; a killed one's lock is stale.
        QLockFile lock(staged.filePath(LockName));
        lock.setStaleLockTime(0); // a long export's lock is no less held
        if (!lock.tryLock(0))
            continue;
        QFile journal(staged.filePath(JournalName));
        if (journal.open(QIODevice::ReadOnly)) {
            const QByteArray text = journal.readAll();
            journal.close();
            // Only a journal written to its end (the last line "end") was the
            // start of the moves.
            if (text.endsWith("end\n"))
                rollForward(staged, text);
        }
        lock.unlock();
        staged.removeRecursively();
    }
}

void StagedFiles::setMoveHook(std::function<void(int)> hook)
{
    moveHook() = std::move(hook);
}

StagedFiles::StagedFiles(const QStringList &targets)
    : m_targets(targets)
{
    for (const QString &target : m_targets) {
        requireReplaceable(target);
        if (const QString reason = CheckedSaveFile::notWritableReason(target); !reason.isEmpty())
            failed(target, reason);
    }
    const QString first = m_targets.value(0);
    const QString folder = QFileInfo(first).absolutePath();
    ExportLeftovers::clean(folder);
    m_folder = std::make_unique<QTemporaryDir>(folder + QLatin1Char('/') + FolderPrefix
                                               + QStringLiteral("XXXXXX"));
    if (!m_folder->isValid())
        throw FileWriteError(QStringLiteral("Невозможно создать файл \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(first), m_folder->errorString()));
    m_lock = std::make_unique<QLockFile>(m_folder->filePath(LockName));
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0))
        throw FileWriteError(
            QStringLiteral("Невозможно создать файл \"%1\": %2")
                .arg(QDir::toNativeSeparators(first), QStringLiteral("папка выгрузки занята.")));
    ExportLeftovers::note(folder);
}

StagedFiles::~StagedFiles()
{
    // The lock goes with the folder.
    if (m_lock)
        m_lock->unlock();
    const QString folder = QFileInfo(m_targets.value(0)).absolutePath();
    m_folder.reset();
    ExportLeftovers::forget(folder);
}

QString StagedFiles::stagedPath(int index) const
{
    return m_folder->filePath(QStringLiteral("new-%1").arg(index));
}

QString StagedFiles::backupPath(int index) const
{
    return m_folder->filePath(QStringLiteral("old-%1").arg(index));
}

void StagedFiles::write(int index, const std::function<void(CheckedSaveFile &)> &writer)
{
    const QString &target = m_targets.at(index);
    CheckedSaveFile file(stagedPath(index));
    file.setReportedName(target);
    file.create();
    writer(file);
    file.commit();
    // The replaced file's rights and owner: a private page stays private.
    const QByteArray staged = QFile::encodeName(stagedPath(index));
    const int handle = ::open(staged.constData(), O_RDONLY | O_CLOEXEC);
    const bool taken = handle >= 0 && CheckedSaveFile::takeRightsOf(handle, target);
    const int error = errno;
    if (handle >= 0)
        ::close(handle);
    if (!taken)
        failed(target, qt_error_string(error));
}

void StagedFiles::commit(const QStringList &remove)
{
    // The journal first: a process killed during the moves leaves what the
    // next one needs to complete them.
    {
        QSaveFile journal(m_folder->filePath(JournalName));
        QByteArray text;
        for (int i = 0; i < count(); ++i)
            text += (MoveLine + QString::number(i) + QLatin1Char(' ')).toUtf8()
                    + m_targets.at(i).toUtf8().toPercentEncoding() + '\n';
        for (const QString &file : remove)
            text += RemoveLine.toUtf8() + file.toUtf8().toPercentEncoding() + '\n';
        text += "end\n";
        if (!journal.open(QIODevice::WriteOnly) || journal.write(text) != text.size()
            || !journal.commit())
            failed(m_targets.value(0), journal.errorString());
    }

    namespace fs = std::filesystem;
    struct Moved {
        fs::path target;
        fs::path backup; // empty: there was no earlier file
    };
    std::vector<Moved> moved;
    auto rollBack = [&moved] {
        std::error_code ignored;
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            if (it->backup.empty())
                fs::remove(it->target, ignored);
            else
                fs::rename(it->backup, it->target, ignored);
        }
    };

    for (int i = 0; i < count(); ++i) {
        if (moveHook())
            moveHook()(i);
        Moved move{native(m_targets.at(i)), {}};
        std::error_code error;
        const fs::file_status status = fs::symlink_status(move.target, error);
        if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_symlink(status)) {
            rollBack();
            failed(m_targets.at(i), reasonOf(std::make_error_code(std::errc::is_a_directory)));
        }
        if (fs::exists(status)) {
            // A second name for the earlier file keeps it until the new one
            // has replaced it; where the file system has no such names, the
            // file is moved aside instead.
            move.backup = native(backupPath(i));
            fs::create_hard_link(move.target, move.backup, error);
            if (error) {
                error.clear();
                fs::rename(move.target, move.backup, error);
            }
            if (error) {
                rollBack();
                failed(m_targets.at(i), reasonOf(error));
            }
        }
        fs::rename(native(stagedPath(i)), move.target, error);
        if (error) {
            std::error_code ignored;
            if (!move.backup.empty() && !fs::exists(move.target, ignored))
                fs::rename(move.backup, move.target, ignored);
            rollBack();
            failed(m_targets.at(i), reasonOf(error));
        }
        moved.push_back(std::move(move));
    }
    if (moveHook())
        moveHook()(count());
    for (const QString &file : remove) {
        const QFileInfo info(file);
        if (!info.isFile() || info.isSymLink())
            continue;
        QFile later(file);
        if (!later.remove())
            throw FileWriteError(
                QStringLiteral("Невозможно удалить файл \"%1\" прежней выгрузки: %2")
                    .arg(QDir::toNativeSeparators(file), later.errorString()));
    }
}
