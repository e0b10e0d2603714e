#include "fullfilesystem.h"

#include <QFile>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

FullFileSystem::FullFileSystem(qint64 bytes)
    : m_bytes(bytes)
{
    if (!m_dir.isValid())
        return;
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
    if (::geteuid() == 0
        && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                   options.constData())
               == 0) {
        m_mounted = true;
        return;
    }
    struct rlimit limit;
    m_limited = ::getrlimit(RLIMIT_FSIZE, &limit) == 0
                && (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= rlim_t(bytes));
    m_oldSoftLimit = limit.rlim_cur;
}

FullFileSystem::~FullFileSystem()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    if (m_engaged) {
        struct rlimit limit;
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = rlim_t(m_oldSoftLimit);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
}

QString FullFileSystem::how() const
{
    return m_mounted ? QStringLiteral("tmpfs") : QStringLiteral("file size limit");
}

void FullFileSystem::engage()
{
    if (!m_limited || m_engaged)
        return;
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(m_bytes);
    m_engaged = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}
