#pragma once

#include <QByteArray>
#include <QString>

// Walks the header of a classic or 64-bit-offset netCDF file (the forms ANDI
// chromatograms are written in) before the netCDF library reads it. The
// library allocates every name, attribute and list at the length the header
// declares, before it compares that length with the file: a few hostile bytes
// could make it ask for gigabytes. Here every count and length is checked
// against the bytes that remain, so nothing is allocated that the file's size
// cannot hold. Returns why the header does not fit its file, or an empty text.
namespace NetcdfHeaderCheck {

QString problem(const QByteArray &bytes);

} // namespace NetcdfHeaderCheck
