#pragma once

#include <QString>
#include <QVariant>

// How a cell prints the values of its expressions: as they are, in the general
// number form ("%g"), in fixed form with a number of decimals ("%2.6f"), or as
// one of two texts for false and true (" ,+").
struct DisplayFormat {
    enum class Kind { None, General, Fixed, Boolean };

    Kind kind = Kind::None;
    int width = 0;    // Fixed: minimum width, padded with blanks on the left
    int decimals = 0; // Fixed
    QString falseText;
    QString trueText;

    // "%g", "%2.7f" or "%2.6f".
    static DisplayFormat number(const QString &format);
    // "false-text,true-text", such as " ,+" or "- ,+".
    static DisplayFormat boolean(const QString &pair);

    // The value as the cell prints it, with the decimal comma.
    QString apply(const QVariant &value) const;
};
