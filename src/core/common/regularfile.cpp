#include "regularfile.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace RegularFile {

namespace {

const QString notFound = QStringLiteral("Файл не найден.");

#ifdef Q_OS_UNIX
QString reasonForMode(mode_t mode)
{
    if (S_ISREG(mode))
        return QString();
    if (S_ISDIR(mode))
        return QStringLiteral("Это папка, а не файл.");
    if (S_ISFIFO(mode))
        return QStringLiteral("Это именованный канал (FIFO), а не файл.");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("Это устройство, а не файл.");
    if (S_ISSOCK(mode))
        return QStringLiteral("Это сокет, а не файл.");
    return QStringLiteral("Это не обычный файл.");
}
#endif

} // namespace

QString notRegularReason(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? notFound : qt_error_string(errno);
    return reasonForMode(info.st_mode);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return notFound;
    if (info.isDir())
        return QStringLiteral("Это папка, а не файл.");
    return info.isFile() ? QString() : QStringLiteral("Это не обычный файл.");
#endif
}

QString openForReading(QFile &file, QIODevice::OpenMode extraMode)
{
#ifdef Q_OS_UNIX
    // O_NONBLOCK: opening a FIFO without a writer returns at once instead of
    // waiting; the kind is then taken from the open file itself, so the path
    // cannot be swapped between the check and the read.
    const int fd =
        ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? notFound : qt_error_string(errno);
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        const QString reason = qt_error_string(errno);
        ::close(fd);
        return reason;
    }
    if (const QString reason = reasonForMode(info.st_mode); !reason.isEmpty()) {
        ::close(fd);
        return reason;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly | extraMode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return QString();
#else
    if (const QString reason = notRegularReason(file.fileName()); !reason.isEmpty())
        return reason;
    return file.open(QIODevice::ReadOnly | extraMode) ? QString() : file.errorString();
#endif
}

QString notRegularTarget(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QString(); // nothing there yet, or a path the save itself will refuse
    return reasonForMode(info.st_mode);
#else
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return QString();
    return info.isDir() ? QStringLiteral("Это папка, а не файл.")
                        : QStringLiteral("Это не обычный файл.");
#endif
}

bool sameFile(const QString &a, const QString &b)
{
#ifdef Q_OS_UNIX
    struct stat first;
    struct stat second;
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
           && ::stat(QFile::encodeName(b).constData(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
#else
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
#endif
}

} // namespace RegularFile
