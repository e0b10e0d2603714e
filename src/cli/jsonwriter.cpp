#include "jsonwriter.h"

#include <QIODevice>
#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdio>

void JsonWriter::beginObject(const char *key)
{
    name(key);
    m_out += '{';
    m_first = true;
}

void JsonWriter::endObject()
{
    m_out += '}';
    m_first = false;
}

void JsonWriter::beginArray(const char *key)
{
    name(key);
    m_out += '[';
    m_first = true;
}

void JsonWriter::endArray()
{
    m_out += ']';
    m_first = false;
}

void JsonWriter::value(const char *key, const QString &text)
{
    name(key);
    appendString(m_out, text);
}

void JsonWriter::value(const char *key, double number)
{
    name(key);
    appendNumber(m_out, number);
}

void JsonWriter::value(const char *key, int number)
{
    name(key);
    m_out += QByteArray::number(number);
}

void JsonWriter::value(const char *key, qint64 number)
{
    name(key);
    m_out += QByteArray::number(number);
}

void JsonWriter::value(const char *key, bool flag)
{
    name(key);
    m_out += flag ? "true" : "false";
}

void JsonWriter::null(const char *key)
{
    name(key);
    m_out += "null";
}

void JsonWriter::separate()
{
    if (!m_first)
        m_out += ',';
    m_first = false;
}

void JsonWriter::name(const char *key)
{
    separate();
    if (!key)
        return;
    m_out += '"';
    m_out += key;
    m_out += "\":";
}

void JsonWriter::appendString(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    out += '"';
    // The runs between characters that need escaping go in whole.
    const char *run = utf8.constData();
    const char *const end = run + utf8.size();
    for (const char *at = run; at != end; ++at) {
        const uchar c = uchar(*at);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(run, at - run);
        run = at + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default: {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            out += escaped;
        }
        }
    }
    out.append(run, end - run);
    out += '"';
}

void JsonWriter::appendNumber(QByteArray &out, double number)
{
    if (!std::isfinite(number)) {
        out += "null";
        return;
    }
    // std::to_chars gives the shortest text that reads back as the same
    // double, always with a point, several times faster than going through
    // QLocale: a batch writes millions of numbers.
    char text[32];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, number);
    out.append(text, result.ptr - text);
}

void writeBytes(QTextStream &out, const QByteArray &bytes)
{
    if (QIODevice *device = out.device()) {
        out.flush();
        device->write(bytes);
    } else {
        out << QString::fromUtf8(bytes);
    }
}
