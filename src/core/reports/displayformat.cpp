#include "displayformat.h"

#include "numberformat.h"

#include <QRegularExpression>
#include <cmath>

DisplayFormat DisplayFormat::number(const QString &format)
{
    DisplayFormat result;
    static const QRegularExpression fixed(QStringLiteral("^%(\\d*)\\.(\\d+)f$"));
    if (const QRegularExpressionMatch match = fixed.match(format); match.hasMatch()) {
        result.kind = Kind::Fixed;
        result.width = match.captured(1).toInt();
        result.decimals = match.captured(2).toInt();
    } else {
        result.kind = Kind::General;
    }
    return result;
}

DisplayFormat DisplayFormat::boolean(const QString &pair)
{
    DisplayFormat result;
    result.kind = Kind::Boolean;
    const qsizetype comma = pair.indexOf(QLatin1Char(','));
    result.falseText = pair.left(comma);
    result.trueText = comma < 0 ? QString() : pair.mid(comma + 1);
    return result;
}

QString DisplayFormat::apply(const QVariant &value) const
{
    switch (kind) {
    case Kind::None:
        break;
    case Kind::General:
        if (value.canConvert<double>() && !value.isNull() && value.typeId() != QMetaType::QString)
            return NumberFormat::formatGeneral(value.toDouble());
        break;
    case Kind::Fixed:
        if (value.canConvert<double>() && !value.isNull() && value.typeId() != QMetaType::QString) {
            const double number = value.toDouble();
            if (!std::isfinite(number))
                return NumberFormat::formatGeneral(number);
            QString text = QString::number(number, 'f', decimals);
            text.replace(QLatin1Char('.'), QLatin1Char(','));
            return text.rightJustified(width, QLatin1Char(' '));
        }
        break;
    case Kind::Boolean:
        return value.toBool() ? trueText : falseText;
    }
    return value.toString();
}
