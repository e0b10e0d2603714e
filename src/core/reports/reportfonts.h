#pragma once

#include "reportstyle.h"

#include <QFont>
#include <QString>
#include <QStringList>

// The fonts the layouts name are Windows fonts. Where a named family is not
// installed, a metric-compatible family takes its place (Liberation Sans has
// Arial's widths), so text fits the cells as designed. Nothing else is
// substituted: when neither is there, preparing a report fails and says which
// fonts to install.
namespace ReportFonts {

// The family a report prints with for a family the layouts name; empty when
// neither it nor its metric-compatible replacement is installed.
QString resolve(const QString &family);

// The families the layouts name that cannot be printed on this system, with
// the replacement each would need: "Arial (or Liberation Sans)".
QStringList missing(const QStringList &families);

// Throws ReportError naming the missing fonts, when any is missing.
void require(const QStringList &families);

// A font of the resolved family at the report font's size, for a painter that
// scales report units to device pixels by paintScale (1 when the painter works
// in the device's own pixels). Hinting is off, so widths scale with the
// resolution.
QFont font(const ReportFont &font, double paintScale = 1.0);

} // namespace ReportFonts
