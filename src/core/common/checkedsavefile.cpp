#include "checkedsavefile.h"

#include "filewriteerror.h"
#include "regularfile.h"

#include <QDir>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

CheckedSaveFile::CheckedSaveFile(const QString &fileName, QObject *parent)
    : QIODevice(parent)
    , m_fileName(fileName)
    , m_reportedName(fileName)
    , m_file(fileName)
{
}

CheckedSaveFile::~CheckedSaveFile()
{
    if (m_file.isOpen()) {
        m_file.cancelWriting();
        m_file.commit(); // removes the temporary file at once
    }
}

namespace {

QString cannotWrite(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Невозможно записать файл \"%1\": %2")
        .arg(QDir::toNativeSeparators(fileName), reason);
}

} // namespace

void CheckedSaveFile::checkTarget(const QString &fileName, const QList<Input> &inputs)
{
    if (const QString reason = RegularFile::notRegularTarget(fileName); !reason.isEmpty())
        throw FileWriteError(cannotWrite(fileName, reason));
    for (const Input &input : inputs)
        if (RegularFile::sameFile(fileName, input.path))
            throw FileWriteError(cannotWrite(
                fileName, QStringLiteral("это входной файл команды (%1 \"%2\"), выходной "
                                         "файл не может его заменить.")
                              .arg(input.what, QDir::toNativeSeparators(input.path))));
}

QString CheckedSaveFile::notWritableReason(const QString &fileName)
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(fileName);
    if (::access(path.constData(), F_OK) == 0 && ::access(path.constData(), W_OK) != 0
        && (errno == EACCES || errno == EPERM || errno == EROFS))
        return QStringLiteral("Файл защищен от записи.");
#else
    Q_UNUSED(fileName);
#endif
    return {};
}

bool CheckedSaveFile::takeRightsOf(int handle, const QString &target)
{
#ifdef Q_OS_UNIX
    struct stat earlier {
    };
    if (::stat(QFile::encodeName(target).constData(), &earlier) != 0)
        return true;
    // The owner first: a change of owner may clear bits that the mode sets again.
    if (::geteuid() == 0 && ::fchown(handle, earlier.st_uid, earlier.st_gid) != 0)
        return false;
    return ::fchmod(handle, earlier.st_mode & 07777) == 0;
#else
    Q_UNUSED(handle);
    Q_UNUSED(target);
    return true;
#endif
}

void CheckedSaveFile::create()
{
    checkTarget(m_fileName);
    if (const QString reason = notWritableReason(m_fileName); !reason.isEmpty())
        throw FileWriteError(QStringLiteral("Невозможно создать файл \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(m_reportedName), reason));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw FileWriteError(
            QStringLiteral("Невозможно создать файл \"%1\": %2")
                .arg(QDir::toNativeSeparators(m_reportedName), m_file.errorString()));
    m_failure.clear();
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 CheckedSaveFile::readData(char *, qint64)
{
    return -1;
}

qint64 CheckedSaveFile::writeData(const char *data, qint64 size)
{
    if (!m_failure.isEmpty())
        return -1;
    m_buffer.append(data, size);
    if (m_buffer.size() >= BufferSize && !writeBuffer())
        return -1;
    return size;
}

bool CheckedSaveFile::writeBuffer()
{
    // The file is unbuffered: every byte goes to the system here, and a short
    // write is continued until the system gives its reason for stopping.
    qint64 done = 0;
    while (done < m_buffer.size()) {
        const qint64 written = m_file.write(m_buffer.constData() + done, m_buffer.size() - done);
        if (written <= 0) {
            fail(m_file.errorString());
            m_buffer.clear();
            return false;
        }
        done += written;
    }
    m_buffer.clear();
    return true;
}

void CheckedSaveFile::fail(const QString &reason)
{
    if (m_failure.isEmpty())
        m_failure = cannotWrite(m_reportedName, reason);
    setErrorString(m_failure);
}

void CheckedSaveFile::cancelAndThrow()
{
    QIODevice::close();
    m_file.cancelWriting();
    m_file.commit(); // removes the temporary file
    throw FileWriteError(m_failure);
}

void CheckedSaveFile::commit()
{
    if (!m_file.isOpen())
        throw FileWriteError(QStringLiteral("Невозможно записать файл \"%1\": файл не создан")
                                 .arg(QDir::toNativeSeparators(m_reportedName)));
    if (!m_failure.isEmpty())
        cancelAndThrow();
    // The last buffered bytes reach the disk here; a full disk often shows only now.
    if (!writeBuffer())
        cancelAndThrow();
#ifdef Q_OS_UNIX
    // QSaveFile syncs but ignores the answer; a file system that reports the
    // shortage only when syncing (network shares) must fail the save too.
    if (::fsync(m_file.handle()) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
        fail(qt_error_string(errno));
        cancelAndThrow();
    }
#endif
    // Something else may have taken the file's place while it was written.
    if (const QString reason = RegularFile::notRegularTarget(m_fileName); !reason.isEmpty()) {
        fail(reason);
        cancelAndThrow();
    }
    if (!takeRightsOf(m_file.handle(), m_fileName)) {
        fail(qt_error_string(errno));
        cancelAndThrow();
    }
    QIODevice::close();
    if (!m_file.commit()) {
        fail(m_file.errorString());
        throw FileWriteError(m_failure);
    }
}
