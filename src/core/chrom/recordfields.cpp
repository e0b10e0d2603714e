#include "recordfields.h"

#include <QDate>
#include <QTime>

#include <cmath>
#include <cstring>

namespace {

// Characters of the bytes 0x80 … 0xFF of Windows-1251. The code page leaves
// 0x98 unassigned; it maps to U+0098 as in the usual converters.
constexpr char16_t cp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

char encodeChar(char16_t c)
{
    if (c < 0x80)
        return char(c);
    if (c >= 0x0410 && c <= 0x044F) // the Russian alphabet, in one run
        return char(0xC0 + (c - 0x0410));
    for (int i = 0; i < 64; ++i)
        if (cp1251High[i] == c)
            return char(0x80 + i);
    return '?';
}

// Day 0 of the DateTime fields and the range of days that make years 1 … 9999.
const QDate dateTimeEpoch(1899, 12, 30);
constexpr double minDay = -693593.0;
constexpr double maxDay = 2958465.0;
constexpr qint64 msPerDay = 86400000;

} // namespace

QString DecodeCp1251(const char *text, qsizetype size)
{
    QString result;
    if (!text || size <= 0)
        return result;
    const void *zero = std::memchr(text, 0, size_t(size));
    const qsizetype length = zero ? static_cast<const char *>(zero) - text : size;
    result.resize(length);
    QChar *out = result.data();
    for (qsizetype i = 0; i < length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        out[i] = byte < 0x80 ? QChar(byte) : QChar(cp1251High[byte - 0x80]);
    }
    return result;
}

QByteArray EncodeCp1251(const QString &text)
{
    QByteArray result;
    result.reserve(text.size());
    for (QChar c : text)
        result.append(encodeChar(c.unicode()));
    return result;
}

void SetRecordText(char *field, qsizetype size, const QString &text)
{
    if (!field || size <= 0)
        return;
    std::memset(field, 0, size_t(size));
    const QByteArray bytes = EncodeCp1251(text);
    std::memcpy(field, bytes.constData(), size_t(qMin(bytes.size(), size - 1)));
}

bool RecordDateAndTime(rec::TDateTimeValue value, QDate &date, QTime &time)
{
    date = QDate();
    time = QTime();
    if (!std::isfinite(value))
        return false;
    // The whole part counts days; the fraction is the time of day, also for
    // days before 1899-12-30 (-1.25 is 1899-12-29 06:00).
    double day = std::trunc(value);
    qint64 ms = std::llround(std::fabs(value - day) * double(msPerDay));
    if (ms >= msPerDay) {
        ms = 0;
        day += value < 0 ? -1.0 : 1.0;
    }
    if (day < minDay || day > maxDay)
        return false;
    date = dateTimeEpoch.addDays(qint64(day));
    time = QTime::fromMSecsSinceStartOfDay(int(ms));
    return true;
}

QDateTime RecordDateTime(rec::TDateTimeValue value)
{
    QDate date;
    QTime time;
    if (!RecordDateAndTime(value, date, time))
        return {};
    return QDateTime(date, time);
}

QString RecordDateTimeText(rec::TDateTimeValue value)
{
    QDate date;
    QTime time;
    if (!RecordDateAndTime(value, date, time))
        return QString();
    return date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ')
           + time.toString(QStringLiteral("hh:mm:ss"));
}

rec::TDateTimeValue ToRecordDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return 0.0;
    const double day = double(dateTimeEpoch.daysTo(dateTime.date()));
    const double fraction = double(dateTime.time().msecsSinceStartOfDay()) / double(msPerDay);
    return day < 0 ? day - fraction : day + fraction;
}
