#include "librarymessages.h"

#include <QDebug>
#include <QList>
#include <QMutex>

#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

QMutex mutex;
int users = 0;
int savedError = -1; // the standard error while it is captured
int capture = -1;

} // namespace

LibraryMessages::LibraryMessages(const QByteArray &library)
    : m_library(library)
{
    QMutexLocker lock(&mutex);
    if (users == 0) {
        std::fflush(stderr);
        capture = ::memfd_create("library-messages", MFD_CLOEXEC);
        savedError = capture < 0 ? -1 : ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (savedError < 0 || ::dup2(capture, STDERR_FILENO) < 0) {
            // Nothing is captured: the lines go out as they are.
            for (int *fd : {&capture, &savedError}) {
                if (*fd >= 0)
                    ::close(*fd);
                *fd = -1;
            }
            return;
        }
    }
    ++users;
    m_capturing = true;
}

LibraryMessages::~LibraryMessages()
{
    if (!m_capturing)
        return;
    QByteArray text;
    {
        QMutexLocker lock(&mutex);
        if (--users > 0)
            return;
        std::fflush(stderr);
        ::dup2(savedError, STDERR_FILENO);
        ::close(savedError);
        savedError = -1;
        char block[4096];
        ssize_t got = 0;
        ::lseek(capture, 0, SEEK_SET);
        while ((got = ::read(capture, block, sizeof(block))) > 0)
            text.append(block, got);
        ::close(capture);
        capture = -1;
    }
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            qWarning().noquote() << QString::fromUtf8(m_library + ": " + trimmed);
    }
}
