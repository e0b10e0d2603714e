#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>

#include <functional>

// A file opened for reading through one read-ahead block. The readers jump from
// record to record and from section to section with many small reads and
// seeks; served from the block, a chromatogram's header and method cost a few
// system calls instead of one per 16 kB, and seeks cost none. After a jump the
// block starts small and doubles while reading goes on where it ended (up to
// the largest block), so a jump over a section does not read that section.
// Reads at least as large as the largest block go to the file directly, so a
// signal is not copied twice. The file's size is taken once, when it opens.
//
// With a consumer, every byte of the file is also handed to it once, in the
// order of the file, from the same reads the reader is served from: a section
// jumped over is read for the consumer alone, and consumeRest() hands over
// what the reader left unread. A caller hashes the file this way without
// reading it a second time.
class ReadAheadFile : public QIODevice
{
public:
    using Consumer = std::function<void(const char *data, qint64 size)>;

    static constexpr qint64 FirstBlockSize = 16 * 1024;
    static constexpr qint64 LargestBlockSize = 256 * 1024;

    explicit ReadAheadFile(const QString &fileName, qint64 firstBlockSize = FirstBlockSize,
                           qint64 largestBlockSize = LargestBlockSize);
    ~ReadAheadFile() override;

    // Only QIODevice::ReadOnly is accepted, and only a regular file opens
    // (RegularFile): otherwise errorString() says what the path is. The file
    // stays shared: other programs may read and write it meanwhile.
    bool open(OpenMode mode) override;
    // Set before open(); an empty one hands nothing over.
    void setConsumer(Consumer consumer) { m_consumer = std::move(consumer); }
    // Hands the bytes not handed over yet to the consumer, to the end of the
    // file; false when reading them failed (the consumer has not seen the
    // whole file).
    bool consumeRest();
    void close() override;
    bool isSequential() const override { return m_file.isSequential(); }
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // Makes the block start at position; false on a read error.
    bool fill(qint64 position);
    // Reads what lies between the bytes handed over and position for the
    // consumer alone; a read error ends the handing over (consumeRest() then
    // says so), not the reader's reading.
    void consumeTo(qint64 position);
    // Hands over the part of the bytes data[0 … size), read from start, that
    // the consumer has not seen yet.
    void consumeRead(qint64 start, const char *data, qint64 size);

    QFile m_file;
    const qint64 m_firstBlockSize;
    const qint64 m_largestBlockSize;
    qint64 m_nextBlockSize;
    QByteArray m_block;
    qint64 m_blockStart = 0;
    qint64 m_size = 0;
    Consumer m_consumer;
    qint64 m_consumed = 0; // the bytes handed to the consumer: the file's first ones
    bool m_consumeFailed = false;
    QByteArray m_consumeBlock; // the reads for the consumer alone
};
