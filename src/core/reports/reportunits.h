#pragma once

#include <QMarginsF>
#include <QSizeF>

// Reports are laid out in report units of 1/96 inch. Text is measured once on
// a device of LayoutDpi, so every output breaks lines and pages alike.
namespace ReportUnits {

constexpr double PerInch = 96.0;
constexpr double LayoutDpi = 1200.0;
constexpr double MmPerInch = 25.4;

constexpr double fromMm(double mm)
{
    return mm * PerInch / MmPerInch;
}

// A4 portrait, 210 x 297 mm.
inline QSizeF a4()
{
    return {fromMm(210.0), fromMm(297.0)};
}

// Margins given in millimetres (left, top, right, bottom), in units.
inline QMarginsF marginsMm(double left, double top, double right, double bottom)
{
    return {fromMm(left), fromMm(top), fromMm(right), fromMm(bottom)};
}

} // namespace ReportUnits
