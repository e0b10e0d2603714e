#include "exchangevalue.h"

#include "numberformat.h"

namespace ExchangeValue {

QString formatNumber(double value)
{
    return NumberFormat::formatExact(value);
}

QString formatBoolean(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

std::optional<double> parseNumber(const QString &text)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    return NumberFormat::parse(text);
}

std::optional<bool> parseBoolean(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (const std::optional<double> number = NumberFormat::parse(t))
        return *number != 0;
    return std::nullopt;
}

} // namespace ExchangeValue
