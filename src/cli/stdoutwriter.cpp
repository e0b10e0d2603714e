#include "stdoutwriter.h"

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#define VELMAR_WRITE ::_write
using WriteSize = unsigned;
#else
#include <csignal>
#include <unistd.h>
#define VELMAR_WRITE ::write
using WriteSize = std::size_t;
#endif

StdoutWriter::StdoutWriter(int fd)
    : m_fd(fd)
{
#ifndef Q_OS_WIN
    // A reader that stops early (head) must end the batch with a message,
    // not with a signal that kills the tool silently.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    m_buffer.reserve(BufferSize);
}

StdoutWriter::~StdoutWriter()
{
    flush();
}

void StdoutWriter::write(const char *data, qsizetype size)
{
    if (failed())
        return;
    if (m_buffer.size() + size > BufferSize)
        flush();
    if (size >= DirectSize) { // a large block goes straight through, not copied
        flush();
        writeAll(data, size);
        return;
    }
    m_buffer.append(data, size);
}

bool StdoutWriter::flush()
{
    writeAll(m_buffer.constData(), m_buffer.size());
    m_buffer.resize(0);
    return !failed();
}

void StdoutWriter::writeAll(const char *data, qsizetype size)
{
    qsizetype done = 0;
    while (!failed() && done < size) {
        const auto written = VELMAR_WRITE(m_fd, data + done, WriteSize(size - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            m_failure = QStringLiteral("standard output: ")
                        + QString::fromLocal8Bit(std::strerror(written < 0 ? errno : ENOSPC));
        else
            done += written;
    }
}
