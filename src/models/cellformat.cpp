/*
 * Turns a cell's QVariant into the text, check state and alignment the table models answer;
 * displayText picks the form by the column's kind and falls back to plain text.
 */
#include "cellformat.h"

#include "numberformat.h"

namespace CellFormat {

namespace {

bool isFloating(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

} // namespace

QString displayText(const QVariant &value, Kind kind, int decimals)
{
    // A null value, even one of a numeric type, shows as an empty cell before the kind is looked
    // at.
    if (value.isNull() || !value.isValid())
        return QString();
    switch (kind) {
    case Kind::CheckBox:
    case Kind::RowNumber: // the models write the row number themselves
        return QString();
    case Kind::Integer:
        return QString::number(value.toLongLong());
    case Kind::Number:
        return NumberFormat::formatGeneral(value.toDouble());
    case Kind::Fixed:
        return NumberFormat::formatFixed(value.toDouble(), decimals);
    case Kind::Text:
        break;
    }
    // Text columns still give a double or float NumberFormat's general form, so such a value reads
    // the same as it would in a Number column.
    return isFloating(value) ? NumberFormat::formatGeneral(value.toDouble()) : value.toString();
}

bool isChecked(const QVariant &value)
{
    // A string counts as set when it is "true" in any case or reads as a nonzero whole number such
    // as "1"; any other word, "yes" for one, is unset.
    if (value.typeId() == QMetaType::QString)
        return value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
               || value.toInt() != 0;
    return value.toInt() != 0;
}

int alignment(Kind kind)
{
    switch (kind) {
    case Kind::RowNumber:
    case Kind::Integer:
    case Kind::Number:
    case Kind::Fixed:
        return int(Qt::AlignRight | Qt::AlignVCenter);
    case Kind::CheckBox:
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    case Kind::Text:
        break;
    }
    return int(Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace CellFormat
