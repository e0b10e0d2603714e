#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// Files that appear together or not at all: the pictures of a report's pages.
// Each file is written through the checked save into a hidden folder beside
// the targets (".velmar-export-*"); only when all of them are complete are
// they moved into place, replacing files of those names, which keep their
// rights and owner. When a move fails, the files moved so far are taken back
// and the earlier files of those names restored.
//
// A process killed on the way leaves its hidden folder, which the next set of
// files staged in that folder, or the next start of either program
// (ExportLeftovers), puts right: a folder whose
// moves had begun (its journal is there) has its remaining files moved into
// place and the files to remove removed, so the new set is complete; any
// other folder is removed with the files in it, and the earlier set stays.
// A lock in each folder tells a live process's folder from an abandoned one.
//
// Errors are FileWriteError naming the target file and the system's reason.
class CheckedSaveFile;

class StagedFiles
{
public:
    // Targets are full paths in one folder. A target its user may not write
    // is refused here, before anything is written.
    explicit StagedFiles(const QStringList &targets);
    // Without commit() nothing appears; the hidden folder goes.
    ~StagedFiles();

    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;

    int count() const { return int(m_targets.size()); }

    // Writes file index: writer writes to the checked save, which checks every
    // write and reports the first failure when the file is complete.
    void write(int index, const std::function<void(CheckedSaveFile &file)> &writer);

    // Moves every file into place, then removes the files of remove (pages
    // of an earlier, longer set) that are still there.
    void commit(const QStringList &remove = {});

    // Puts right what killed processes left in folder (see above).
    static void recoverAbandoned(const QString &folder);

    // For tests: called before each move into place with the file's index,
    // and with count() before the removals.
    static void setMoveHook(std::function<void(int index)> hook);

private:
    QString stagedPath(int index) const;
    QString backupPath(int index) const;

    QStringList m_targets;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QLockFile> m_lock;
};
