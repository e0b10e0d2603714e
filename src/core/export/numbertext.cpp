#include "numbertext.h"

#include <charconv>
#include <iterator>

std::optional<NumberText> NumberText::parse(const QString &text)
{
    const qsizetype size = text.size();
    qsizetype i = 0;
    if (i < size && text[i] == QLatin1Char('-'))
        ++i;
    const qsizetype intStart = i;
    while (i < size && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    const qsizetype intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && text[intStart] == QLatin1Char('0')))
        return std::nullopt;
    int decimals = 0;
    if (i < size && text[i] == QLatin1Char(',')) {
        ++i;
        while (i < size && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            ++decimals;
        }
        if (decimals == 0)
            return std::nullopt;
    }
    if (i != size || intDigits + decimals > 15)
        return std::nullopt;
    QString plain = text;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return NumberText{value, decimals};
}

QString NumberText::format() const
{
    return decimals == 0 ? QStringLiteral("0")
                         : QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
}

QString NumberText::plain(double value)
{
    char text[64];
    const std::to_chars_result end = std::to_chars(std::begin(text), std::end(text), value);
    return QString::fromLatin1(text, end.ptr - text);
}
