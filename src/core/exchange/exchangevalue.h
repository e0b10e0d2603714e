#pragma once

#include <QString>
#include <optional>

// Text forms of the values in the exchange file.
namespace ExchangeValue {

// General number form with decimal comma, scientific notation outside the
// fixed range (0,5; 100; 1,5E-6; 1E20), and the fewest digits that read back
// as exactly the value written (0,1; 1,7976931348623157E308).
QString formatNumber(double value);

// "true" or "false".
QString formatBoolean(bool value);

// A number with "," or "."; empty or blank text reads as 0. Nothing when the
// text does not convert.
std::optional<double> parseNumber(const QString &text);

// "true" or "false" in any letter case, or a number (0 false, other true);
// empty or blank text reads as false. Nothing when the text does not convert.
std::optional<bool> parseBoolean(const QString &text);

} // namespace ExchangeValue
