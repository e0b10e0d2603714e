#include "filedigest.h"

#include <QFile>

#include <openssl/evp.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace FileDigest {

namespace {

// Reads in blocks that stay in the processor's cache between the read and the hash.
constexpr std::size_t BlockSize = 128 * 1024;

} // namespace

QByteArray sha256(const QString &path, std::vector<unsigned char> &block)
{
    // Opened without waiting (a pipe without a writer would block) and read
    // only when it is a regular file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    const std::unique_ptr<int, void (*)(int *)> closer(new int(fd), [](int *f) {
        ::close(*f);
        delete f;
    });
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    // OpenSSL's digest uses the processor's SHA instructions where it has them.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return {};
    block.resize(BlockSize);
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {};
        if (got == 0)
            break;
        if (EVP_DigestUpdate(context.get(), block.data(), std::size_t(got)) != 1)
            return {};
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex();
}

QByteArray sha256(const QString &path)
{
    std::vector<unsigned char> block;
    return sha256(path, block);
}

} // namespace FileDigest

struct Sha256::Context {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context{EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free};
};

Sha256::Sha256()
    : m_context(std::make_unique<Context>())
{
}

Sha256::~Sha256() = default;

bool Sha256::begin()
{
    m_ok = m_context->context
           && EVP_DigestInit_ex(m_context->context.get(), EVP_sha256(), nullptr) == 1;
    return m_ok;
}

void Sha256::add(const char *data, qint64 size)
{
    if (m_ok && size > 0)
        m_ok = EVP_DigestUpdate(m_context->context.get(), data, std::size_t(size)) == 1;
}

QByteArray Sha256::hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!m_ok || EVP_DigestFinal_ex(m_context->context.get(), digest, &length) != 1)
        return {};
    m_ok = false;
    return QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex();
}

DigestAhead::DigestAhead(const QStringList &paths)
    : m_paths(paths)
    , m_digests(std::size_t(paths.size()))
    , m_done(std::size_t(paths.size()), 0)
    , m_thread([this] { run(); })
{
}

DigestAhead::~DigestAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_thread.join();
}

QByteArray DigestAhead::take(qsizetype i)
{
    std::unique_lock lock(m_mutex);
    while (!m_done[std::size_t(i)]) {
        // The i-th file is being hashed by the other thread: hash one further
        // on meanwhile, or wait when every file is taken.
        if (!hashNext(lock, m_takerBlock))
            m_ready.wait(lock, [&] { return m_done[std::size_t(i)] != 0; });
    }
    return std::move(m_digests[std::size_t(i)]);
}

bool DigestAhead::hashNext(std::unique_lock<std::mutex> &lock, std::vector<unsigned char> &block)
{
    if (m_stop || m_next >= m_paths.size())
        return false;
    const qsizetype i = m_next++;
    lock.unlock();
    QByteArray digest = FileDigest::sha256(m_paths.at(i), block);
    lock.lock();
    m_digests[std::size_t(i)] = std::move(digest);
    m_done[std::size_t(i)] = 1;
    m_ready.notify_all();
    return true;
}

void DigestAhead::run()
{
    std::vector<unsigned char> block;
    std::unique_lock lock(m_mutex);
    while (hashNext(lock, block)) {
    }
}
