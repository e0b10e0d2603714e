#include "stagedfiles.h"

#include "checkedsavefile.h"
#include "filewriteerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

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

} // namespace

StagedFiles::StagedFiles(const QStringList &targets)
    : m_targets(targets)
{
    for (const QString &target : m_targets)
        requireReplaceable(target);
    const QString first = m_targets.value(0);
    const QString folder = QFileInfo(first).absolutePath();
    m_folder = std::make_unique<QTemporaryDir>(folder + QStringLiteral("/.velmar-export-XXXXXX"));
    if (!m_folder->isValid())
        throw FileWriteError(QStringLiteral("Невозможно создать файл \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(first), m_folder->errorString()));
}

StagedFiles::~StagedFiles() = default;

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
}

void StagedFiles::commit()
{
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
}
