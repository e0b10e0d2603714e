#include "numberformat.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace NumberFormat {

namespace {

// Takes the digits and the exponent out of a number written in scientific
// form, "d[.ddd]e[+-]xx", trailing zeros of the digits removed.
void splitScientific(const char *buffer, QByteArray &digits, int &exponent)
{
    const char *e = std::strchr(buffer, 'e');
    exponent = std::atoi(e + 1);
    digits.clear();
    for (const char *p = buffer; p != e; ++p)
        if (*p >= '0' && *p <= '9')
            digits.append(*p);
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
}

// Splits |value| into 15 significant decimal digits (trailing zeros removed)
// and the decimal exponent of the first digit.
void significantDigits(double magnitude, QByteArray &digits, int &exponent)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", magnitude);
    splitScientific(buffer, digits, exponent);
}

// Splits |value| into the fewest significant decimal digits that read back as
// exactly this value (trailing zeros removed) and the decimal exponent of the
// first digit.
void shortestDigits(double magnitude, QByteArray &digits, int &exponent)
{
    char buffer[64];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer - 1, magnitude, std::chars_format::scientific);
    *result.ptr = '\0';
    splitScientific(buffer, digits, exponent);
}

// The general layout of the digits: fixed for exponents from -5 to 14,
// otherwise scientific with the letter E; decimal comma.
QString layOut(bool negative, const QByteArray &digits, int exponent)
{
    QString text;
    if (negative)
        text += QLatin1Char('-');

    if (exponent < -5 || exponent >= 15) {
        text += QLatin1Char(digits[0]);
        if (digits.size() > 1) {
            text += QLatin1Char(',');
            text += QString::fromLatin1(digits.mid(1));
        }
        text += QLatin1Char('E');
        text += QString::number(exponent);
        return text;
    }

    if (exponent < 0) {
        text += QStringLiteral("0,");
        text += QString(-exponent - 1, QLatin1Char('0'));
        text += QString::fromLatin1(digits);
        return text;
    }

    const int integerDigits = exponent + 1;
    if (digits.size() <= integerDigits) {
        text += QString::fromLatin1(digits);
        text += QString(integerDigits - digits.size(), QLatin1Char('0'));
    } else {
        text += QString::fromLatin1(digits.left(integerDigits));
        text += QLatin1Char(',');
        text += QString::fromLatin1(digits.mid(integerDigits));
    }
    return text;
}

QString notFinite(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
}

} // namespace

QString formatGeneral(double value)
{
    if (!std::isfinite(value))
        return notFinite(value);
    if (value == 0)
        return QStringLiteral("0");
    QByteArray digits;
    int exponent = 0;
    significantDigits(std::fabs(value), digits, exponent);
    return layOut(value < 0, digits, exponent);
}

QString formatExact(double value)
{
    if (!std::isfinite(value))
        return notFinite(value);
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0") : QStringLiteral("0");
    QByteArray digits;
    int exponent = 0;
    shortestDigits(std::fabs(value), digits, exponent);
    return layOut(value < 0, digits, exponent);
}

QString formatFixed(double value, int maxDecimals)
{
    if (!std::isfinite(value))
        return formatGeneral(value);
    QString text = QString::number(value, 'f', maxDecimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

std::optional<double> parse(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Only plain decimal notation: digits, one separator, optional exponent.
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace NumberFormat
