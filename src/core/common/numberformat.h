#pragma once

#include <QString>
#include <optional>

// Numbers are shown, typed, reported and written with "," as the decimal
// separator whatever the user's locale says. All conversions between doubles and
// text go through these functions; the process locale is never changed.
namespace NumberFormat {

// General form with up to 15 significant digits, trailing zeros dropped, no
// digit grouping: 0,5 and 100 and -12,25. Magnitudes below 0.00001 or with more
// than 15 integer digits use scientific notation: 1,5E-6 and 1E20.
QString formatGeneral(double value);

// The same layout with as many significant digits as the value needs to be
// read back exactly, and no more: 0,1 and 0,30000000000000004 and
// 1,7976931348623157E308; negative zero is -0. For files that carry values
// from one catalogue to another.
QString formatExact(double value);

// Fixed form with at most maxDecimals decimals and trailing zeros dropped
// (the "0.#######" picture has seven): 0,1234568 and 2.
QString formatFixed(double value, int maxDecimals);

// Parses a number written with "," or "." as decimal separator, with optional
// sign, surrounding blanks and exponent. Nothing for empty or malformed text
// and for infinities and NaN.
std::optional<double> parse(const QString &text);

} // namespace NumberFormat
