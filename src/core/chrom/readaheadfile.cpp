#include "readaheadfile.h"

#include "regularfile.h"

#include <algorithm>
#include <cstring>

ReadAheadFile::ReadAheadFile(const QString &fileName, qint64 firstBlockSize,
                             qint64 largestBlockSize)
    : m_file(fileName)
    , m_firstBlockSize(std::max<qint64>(firstBlockSize, 1))
    , m_largestBlockSize(std::max(largestBlockSize, m_firstBlockSize))
    , m_nextBlockSize(m_firstBlockSize)
{
}

ReadAheadFile::~ReadAheadFile()
{
    ReadAheadFile::close();
}

bool ReadAheadFile::open(OpenMode mode)
{
    if ((mode & ~QIODevice::Unbuffered) != QIODevice::ReadOnly) {
        setErrorString(QStringLiteral("only reading is supported"));
        return false;
    }
    // Through RegularFile: a FIFO, a device or a folder is refused with a
    // reason saying what it is, without blocking on a FIFO that has no writer.
    if (const QString reason = RegularFile::openForReading(m_file, QIODevice::Unbuffered);
        !reason.isEmpty()) {
        setErrorString(reason);
        return false;
    }
    m_size = m_file.isSequential() ? 0 : m_file.size();
    m_block.clear();
    m_blockStart = 0;
    m_nextBlockSize = m_firstBlockSize;
    m_consumed = 0;
    m_consumeFailed = false;
    // The block is this device's buffer: QIODevice keeps none of its own.
    return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void ReadAheadFile::close()
{
    if (isOpen())
        QIODevice::close();
    m_file.close();
    m_block.clear();
    m_consumeBlock.clear();
    m_size = 0;
}

void ReadAheadFile::consumeRead(qint64 start, const char *data, qint64 size)
{
    if (!m_consumer || m_consumeFailed || start > m_consumed || start + size <= m_consumed)
        return;
    const qint64 skip = m_consumed - start;
    m_consumer(data + skip, size - skip);
    m_consumed = start + size;
}

void ReadAheadFile::consumeTo(qint64 position)
{
    while (m_consumer && !m_consumeFailed && m_consumed < position) {
        // Sized once: growing it again and again would copy what it held.
        m_consumeBlock.resize(qsizetype(m_largestBlockSize));
        qint64 got = -1;
        if (m_file.seek(m_consumed))
            got = m_file.read(m_consumeBlock.data(),
                              std::min(position - m_consumed, m_largestBlockSize));
        if (got < 0)
            m_consumeFailed = true; // the consumer will not see the whole file; the reader goes on
        if (got <= 0)
            return; // or the file ends before position
        consumeRead(m_consumed, m_consumeBlock.constData(), got);
    }
}

bool ReadAheadFile::consumeRest()
{
    if (!m_consumer || m_consumeFailed || !m_file.isOpen())
        return false;
    // To the end of the file as reading finds it, not as its size said.
    for (;;) {
        m_consumeBlock.resize(qsizetype(m_largestBlockSize));
        if (!m_file.seek(m_consumed))
            return false;
        const qint64 got = m_file.read(m_consumeBlock.data(), m_consumeBlock.size());
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        consumeRead(m_consumed, m_consumeBlock.constData(), got);
    }
}

bool ReadAheadFile::fill(qint64 position)
{
    // Reading on where the block ended doubles the next block; a jump starts
    // small again.
    const bool goesOn = !m_block.isEmpty() && position == m_blockStart + m_block.size();
    m_nextBlockSize = goesOn ? std::min(m_nextBlockSize * 2, m_largestBlockSize) : m_firstBlockSize;
    // The consumer takes every byte: nothing is saved by reading less.
    if (m_consumer && !m_consumeFailed)
        m_nextBlockSize = m_largestBlockSize;
    consumeTo(position);
    m_block.resize(m_nextBlockSize);
    if (!m_file.seek(position)) {
        m_block.clear();
        setErrorString(m_file.errorString());
        return false;
    }
    const qint64 got = m_file.read(m_block.data(), m_nextBlockSize);
    if (got < 0) {
        m_block.clear();
        setErrorString(m_file.errorString());
        return false;
    }
    m_block.resize(got);
    m_blockStart = position;
    consumeRead(position, m_block.constData(), got);
    return true;
}

qint64 ReadAheadFile::readData(char *data, qint64 maxSize)
{
    qint64 position = pos();
    if (maxSize >= m_largestBlockSize) {
        consumeTo(position);
        const qint64 got = m_file.seek(position) ? m_file.read(data, maxSize) : -1;
        if (got < 0)
            setErrorString(m_file.errorString());
        else
            consumeRead(position, data, got);
        return got;
    }
    qint64 copied = 0;
    while (copied < maxSize) {
        const qint64 blockEnd = m_blockStart + m_block.size();
        if (position < m_blockStart || position >= blockEnd) {
            if (!fill(position))
                return copied > 0 ? copied : -1;
            if (m_block.isEmpty())
                break; // end of file
            continue;
        }
        const qint64 n = std::min(maxSize - copied, blockEnd - position);
        std::memcpy(data + copied, m_block.constData() + (position - m_blockStart), size_t(n));
        copied += n;
        position += n;
    }
    return copied;
}
