#pragma once

#include <QString>
#include <QVariant>

// How the table models write a cell's value: numbers with the decimal comma,
// flags as check boxes, everything else as text. Null shows as an empty cell.
namespace CellFormat {

enum class Kind {
    Text,     // the value as text; a double in it still gets the decimal comma
    Integer,  // whole number
    Number,   // NumberFormat's general form: 0,5 and 100
    Fixed,    // NumberFormat's fixed form with at most the column's decimals
    CheckBox, // a flag shown as a check box, no text
    // The row's record number (1-based) instead of the field's value; never
    // editable. Over a result set it shows "*" on the row being edited and on
    // every row while a row is being appended.
    RowNumber,
};

// The text shown for value in a column of this kind (empty for CheckBox).
QString displayText(const QVariant &value, Kind kind, int decimals = 7);

// Whether the value reads as a set flag (1, true, "true").
bool isChecked(const QVariant &value);

// Right for numbers, left otherwise, as Qt::Alignment bits.
int alignment(Kind kind);

} // namespace CellFormat
