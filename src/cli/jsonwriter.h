#pragma once

#include <QByteArray>
#include <QString>
#include <QTextStream>

// JSON text written straight into UTF-8 bytes, one object per line, for every
// command's --json output. A batch run writes many lines, and building
// document objects would cost more than the comparison. Keys keep the order
// in which they are written. A null key writes an array element.
class JsonWriter
{
public:
    explicit JsonWriter(QByteArray &out)
        : m_out(out)
    {
    }
    void beginObject(const char *key = nullptr);
    void endObject();
    void beginArray(const char *key = nullptr);
    void endArray();
    void value(const char *key, const QString &text);
    void value(const char *key, double number);
    void value(const char *key, int number);
    void value(const char *key, qint64 number);
    void value(const char *key, bool flag);
    void null(const char *key);

    static void appendString(QByteArray &out, const QString &text);
    // The shortest form that reads back as the same double, with a decimal
    // point whatever the locale; NaN and infinities, which JSON lacks, as null.
    static void appendNumber(QByteArray &out, double number);

private:
    void separate();
    void name(const char *key);

    QByteArray &m_out;
    bool m_first = true;
};

// Bytes that are already UTF-8 go to the stream's device as they are; the
// stream's own buffer is emptied first to keep the order.
void writeBytes(QTextStream &out, const QByteArray &bytes);
