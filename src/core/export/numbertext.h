#pragma once

#include <QString>
#include <optional>

// A report text that is a plain decimal number ("12", "-0,25", "3,500000"),
// for spreadsheets that keep it as a number shown with the same decimals.
// Anything else stays text: leading zeros ("007"), signs other than a leading
// minus, thousands separators, exponents, more than 15 significant digits.
struct NumberText {
    double value = 0;
    int decimals = 0;

    static std::optional<NumberText> parse(const QString &text);

    // The spreadsheet number format that shows the decimals: "0", "0.00".
    QString format() const;

    // value as a file format's own number: a decimal point, no thousands
    // separators, in the fewest digits that read back as the same double
    // ("7.1", never "7.0999999999999996"), whatever the locale.
    static QString plain(double value);
};
