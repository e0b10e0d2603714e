#pragma once

#include <QColor>
#include <QString>
#include <cmath>

// Report units (1/96 inch) in the units of the file formats, and colours as
// the formats write them.
namespace ExportUnits {

constexpr double PointsPerUnit = 72.0 / 96.0;
constexpr double TwipsPerUnit = 1440.0 / 96.0;

constexpr double toPoints(double units)
{
    return units * PointsPerUnit;
}

inline int toTwips(double units)
{
    return int(std::lround(units * TwipsPerUnit));
}

// "12.75pt": lengths of the OpenDocument and SpreadsheetML formats.
inline QString points(double units)
{
    return QString::number(toPoints(units), 'f', 2) + QStringLiteral("pt");
}

// "#c0c0c0".
inline QString hex(const QColor &color)
{
    return color.name(QColor::HexRgb);
}

// The family a document names for a report font. The layouts' other Windows
// sans-serif faces share Arial's metrics, and office programs know Arial
// everywhere (or put a metric-compatible face in its place), while an unknown
// face falls back to a wider one and the page's one-line texts wrap.
inline QString documentFamily(const QString &family)
{
    if (family.compare(QLatin1String("Microsoft Sans Serif"), Qt::CaseInsensitive) == 0
        || family.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Arial");
    return family;
}

// The colour half-way between two, for formats without gradients.
inline QColor middle(const QColor &a, const QColor &b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

} // namespace ExportUnits
