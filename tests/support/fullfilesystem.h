#pragma once

#include <QString>
#include <QTemporaryDir>

// A folder in which writing stops after a few kilobytes, the way a full disk
// stops it. As root it is a small tmpfs mounted on a temporary folder; otherwise
// the process's file size limit (RLIMIT_FSIZE) is lowered while the object lives,
// with SIGXFSZ ignored so a write fails with EFBIG instead of ending the process.
// Child processes started meanwhile inherit either.
class FullFileSystem
{
public:
    // Room for `bytes` bytes of file data (rounded to the file system's blocks).
    explicit FullFileSystem(qint64 bytes = 64 * 1024);
    ~FullFileSystem();

    FullFileSystem(const FullFileSystem &) = delete;
    FullFileSystem &operator=(const FullFileSystem &) = delete;

    // False when neither way works here: the test should be skipped.
    bool usable() const { return m_mounted || m_limited; }
    QString folder() const { return m_dir.path(); }
    // "tmpfs" or "file size limit", for messages.
    QString how() const;

    // Files written before the limit applies (a file size limit also limits the
    // test itself): call before the writes that must fail.
    void engage();

private:
    QTemporaryDir m_dir;
    qint64 m_bytes;
    bool m_mounted = false;
    bool m_limited = false;
    bool m_engaged = false;
    unsigned long long m_oldSoftLimit = 0;
};
