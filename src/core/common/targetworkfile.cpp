#include "targetworkfile.h"

#include "filewriteerror.h"
#include "regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifndef Q_OS_WIN
#include <cstdio>
#include <unistd.h>
#endif

namespace {

const char *const sideSuffixes[] = {"", "-journal", "-wal", "-shm"};

QString besideTarget(const QString &target, const QString &role, const char *extension)
{
    const QFileInfo info(target);
    return info.absoluteDir().filePath(
        QStringLiteral(".%1.velmar-%2.%3").arg(info.fileName(), role, QLatin1String(extension)));
}

FileWriteError cannotWrite(const QString &target, const QString &reason)
{
    return FileWriteError(
        QStringLiteral("Невозможно записать файл %1").arg(QDir::toNativeSeparators(target)),
        reason);
}

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

TargetWorkFile::TargetWorkFile(const QString &target, const QString &role, int waitMs)
    : m_target(target)
    , m_path(besideTarget(target, role, "tmp"))
    , m_lock(besideTarget(target, role, "lock"))
{
    if (!m_lock.tryLock(waitMs)) {
        const QString reason =
            m_lock.error() == QLockFile::LockFailedError
                ? QStringLiteral("с этим файлом уже работает другая программа")
                : QStringLiteral("не удалось создать файл блокировки %1")
                      .arg(QDir::toNativeSeparators(besideTarget(target, role, "lock")));
        throw cannotWrite(target, reason);
    }
    // The lock is ours: whatever work files are there, a killed run left.
    m_cleared = removeWorkFiles();
    if (QFileInfo::exists(m_path))
        throw cannotWrite(target, QStringLiteral("не удалось удалить остаток прерванной работы %1")
                                      .arg(QDir::toNativeSeparators(m_path)));
}

TargetWorkFile::~TargetWorkFile()
{
    if (!m_placed)
        removeWorkFiles();
    else
        for (const char *suffix : sideSuffixes)
            if (*suffix)
                QFile::remove(m_path + QLatin1String(suffix));
    m_lock.unlock();
}

bool TargetWorkFile::removeWorkFiles()
{
    bool removed = false;
    for (const char *suffix : sideSuffixes)
        removed = QFile::remove(m_path + QLatin1String(suffix)) || removed;
    return removed;
}

void TargetWorkFile::putInPlace(bool replace)
{
    if (const QString reason = RegularFile::notRegularTarget(m_target); !reason.isEmpty())
        throw cannotWrite(m_target, reason);
    const bool exists = QFileInfo::exists(m_target);
    if (exists && !replace)
        throw cannotWrite(m_target, QStringLiteral("файл уже существует"));
    if (exists)
        QFile::setPermissions(m_path, QFile::permissions(m_target));
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadWrite))
            throw cannotWrite(m_target, file.errorString());
#ifndef Q_OS_WIN
        if (::fsync(file.handle()) != 0)
            throw cannotWrite(m_target, systemReason());
#endif
    }
#ifdef Q_OS_WIN
    if (exists)
        QFile::remove(m_target);
    if (!QFile::rename(m_path, m_target))
        throw cannotWrite(
            m_target,
            QStringLiteral("не удалось переименовать %1").arg(QDir::toNativeSeparators(m_path)));
#else
    // rename() puts the new file in place in one step: a reader or a kill
    // sees the old file or the new one, never a part.
    if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_target).constData())
        != 0)
        throw cannotWrite(m_target, systemReason());
#endif
    m_placed = true;
}
