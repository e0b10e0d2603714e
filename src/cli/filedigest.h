#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <memory>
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

// A SHA-256 taken over bytes handed in piece by piece (a file as it is read),
// on the fastest code the system's libcrypto has (the processor's SHA
// instructions where there are any). One per thread; reused file after file.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    // Starts over; false when the digest cannot be had.
    bool begin();
    void add(const char *data, qint64 size);
    // The digest of the bytes since begin() as 64 lowercase hex digits;
    // empty when a step failed.
    QByteArray hex();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
    bool m_ok = false;
};

// The SHA-256 of every file of a batch, computed on a thread of its own ahead
// of the files' identification. Hashing every byte takes longer than all the
// rest of a batch; side by side on a second processor core it costs the batch
// little, and whoever waits for a digest hashes the next file nobody has taken
// meanwhile, so both cores hash while the identification has nothing to do.
class DigestAhead
{
public:
    explicit DigestAhead(const QStringList &paths);
    // Stops after the files at hand and waits for the thread.
    ~DigestAhead();
    DigestAhead(const DigestAhead &) = delete;
    DigestAhead &operator=(const DigestAhead &) = delete;

    // FileDigest::sha256 of the i-th path; hashes other files while it waits.
    QByteArray take(qsizetype i);

private:
    void run();
    // Takes the next file nobody hashes yet and hashes it with the lock let go;
    // false when none is left.
    bool hashNext(std::unique_lock<std::mutex> &lock, std::vector<unsigned char> &block);

    const QStringList m_paths;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    // Guarded by m_mutex:
    std::vector<QByteArray> m_digests;
    std::vector<char> m_done;
    qsizetype m_next = 0; // the first file nobody has taken
    bool m_stop = false;
    std::vector<unsigned char> m_takerBlock; // the block of take()'s thread
    std::thread m_thread;
};
