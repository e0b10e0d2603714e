#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// Files that appear together or not at all: the pictures of a report's pages.
// Each file is written through the checked save into a hidden folder beside
// the targets; only when all of them are complete are they moved into place,
// replacing files of those names. When a move fails, the files moved so far
// are taken back and the earlier files of those names restored.
//
// Errors are FileWriteError naming the target file and the system's reason.
class CheckedSaveFile;

class StagedFiles
{
public:
    // Targets are full paths in one folder.
    explicit StagedFiles(const QStringList &targets);
    // Without commit() nothing appears; the hidden folder goes.
    ~StagedFiles();

    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;

    int count() const { return int(m_targets.size()); }

    // Writes file index: writer writes to the checked save, which checks every
    // write and reports the first failure when the file is complete.
    void write(int index, const std::function<void(CheckedSaveFile &file)> &writer);

    void commit();

private:
    QString stagedPath(int index) const;
    QString backupPath(int index) const;

    QStringList m_targets;
    std::unique_ptr<QTemporaryDir> m_folder;
};
