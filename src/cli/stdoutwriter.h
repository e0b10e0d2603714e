#pragma once

#include <QByteArray>
#include <QString>

// Standard output as one buffered writer of bytes: a batch writes hundreds of
// megabytes of JSON, which pass through one buffer and reach the system in
// large writes, with nothing converted on the way. A failed write (a full
// disk, a closed pipe, /dev/full) is remembered with the system's reason;
// later writes are dropped, and the command reports it.
class StdoutWriter
{
public:
    explicit StdoutWriter(int fd = 1);
    ~StdoutWriter();
    StdoutWriter(const StdoutWriter &) = delete;
    StdoutWriter &operator=(const StdoutWriter &) = delete;

    void write(const char *data, qsizetype size);
    void write(const QByteArray &bytes) { write(bytes.constData(), bytes.size()); }
    // Everything buffered goes to the system. False once any write failed.
    bool flush();

    bool failed() const { return !m_failure.isEmpty(); }
    // "standard output: No space left on device"
    QString failure() const { return m_failure; }

private:
    static constexpr qsizetype BufferSize = 1 << 20;
    static constexpr qsizetype DirectSize = 64 << 10;

    void writeAll(const char *data, qsizetype size);

    int m_fd;
    QByteArray m_buffer;
    QString m_failure;
};
