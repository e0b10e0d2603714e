#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// The SHA-256 of a file's bytes as 64 lowercase hex digits, read in blocks
// (never the whole file at once). Empty when the path names no regular file
// (a pipe or a device is never read: it may not end) or it cannot be read.
namespace FileDigest {

QByteArray sha256(const QString &path);
// The same reading through block, which keeps its memory for the next file.
QByteArray sha256(const QString &path, std::vector<unsigned char> &block);

} // namespace FileDigest

// The SHA-256 of every file of a batch, computed in order on a thread of its
// own ahead of the files' identification. Hashing every byte takes about as
// long as all the rest of a batch; side by side on a second processor core it
// costs the batch almost nothing.
class DigestAhead
{
public:
    explicit DigestAhead(const QStringList &paths);
    // Stops after the file at hand and waits for the thread.
    ~DigestAhead();
    DigestAhead(const DigestAhead &) = delete;
    DigestAhead &operator=(const DigestAhead &) = delete;

    // FileDigest::sha256 of the i-th path; waits until it is there.
    QByteArray take(qsizetype i);

private:
    void run();

    const QStringList m_paths;
    std::vector<QByteArray> m_digests;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    qsizetype m_done = 0; // digests there, guarded by m_mutex
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
