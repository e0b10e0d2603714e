#pragma once

#include "chromrecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstddef>

// Conversions between the fields of the file records and Qt types.
// Text fields are single-byte Windows-1251 text that ends at the first zero
// byte or at the end of the field.

// Decodes at most size bytes of Windows-1251 text, up to the first zero byte.
QString DecodeCp1251(const char *text, qsizetype size);
// Encodes as Windows-1251; characters the code page lacks become '?'.
QByteArray EncodeCp1251(const QString &text);

// Text of a Text[N] field.
template <std::size_t N> QString RecordText(const char (&field)[N])
{
    return DecodeCp1251(field, qsizetype(N));
}

// Text of a Text[N] field with blanks at both ends removed.
template <std::size_t N> QString RecordTextTrimmed(const char (&field)[N])
{
    return DecodeCp1251(field, qsizetype(N)).trimmed();
}

// Fills a Text[N] field: the encoded text, cut to N - 1 bytes so that a zero
// byte always ends it, and zeros after it.
void SetRecordText(char *field, qsizetype size, const QString &text);
template <std::size_t N> void SetRecordText(char (&field)[N], const QString &text)
{
    SetRecordText(field, qsizetype(N), text);
}

// The date and the time of day of a DateTime field (days since 1899-12-30, the
// fraction is the time of day) as written, to the millisecond, without a time
// zone. False, and both invalid, for values that are not finite or lie outside
// the years 1..9999.
bool RecordDateAndTime(rec::TDateTimeValue value, QDate &date, QTime &time);
// The same as a local date and time. Also invalid where the local zone skips
// that time (the hour the clock is put forward): use RecordDateAndTime to show
// the time a file holds.
QDateTime RecordDateTime(rec::TDateTimeValue value);
// The date and time a file holds as the program shows and prints it,
// "dd.MM.yyyy hh:mm:ss", whatever the locale: the files hold the local time of
// the instrument without a zone, so none is added. Empty for an invalid value.
QString RecordDateTimeText(rec::TDateTimeValue value);
// The DateTime field value of a local date and time (0 for an invalid one).
rec::TDateTimeValue ToRecordDateTime(const QDateTime &dateTime);
