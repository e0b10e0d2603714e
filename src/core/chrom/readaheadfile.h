#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>

// A file opened for reading through one read-ahead block. The readers jump from
// record to record and from section to section with many small reads and
// seeks; served from the block, a chromatogram's header and method cost a few
// system calls instead of one per 16 kB, and seeks cost none. After a jump the
// block starts small and doubles while reading goes on where it ended (up to
// the largest block), so a jump over a section does not read that section.
// Reads at least as large as the largest block go to the file directly, so a
// signal is not copied twice. The file's size is taken once, when it opens.
class ReadAheadFile : public QIODevice
{
public:
    static constexpr qint64 FirstBlockSize = 16 * 1024;
    static constexpr qint64 LargestBlockSize = 256 * 1024;

    explicit ReadAheadFile(const QString &fileName, qint64 firstBlockSize = FirstBlockSize,
                           qint64 largestBlockSize = LargestBlockSize);
    ~ReadAheadFile() override;

    // Only QIODevice::ReadOnly is accepted, and only a regular file opens
    // (RegularFile): otherwise errorString() says what the path is. The file
    // stays shared: other programs may read and write it meanwhile.
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return m_file.isSequential(); }
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // Makes the block start at position; false on a read error.
    bool fill(qint64 position);

    QFile m_file;
    const qint64 m_firstBlockSize;
    const qint64 m_largestBlockSize;
    qint64 m_nextBlockSize;
    QByteArray m_block;
    qint64 m_blockStart = 0;
    qint64 m_size = 0;
};
