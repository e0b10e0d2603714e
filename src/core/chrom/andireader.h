#pragma once

#include "foreignchrom.h"

#include <QByteArray>

// Reads an ANDI/AIA chromatography file (ASTM E1947, netCDF classic or 64-bit
// offset): the named peaks with their amounts (the first concentration), the
// sample, operator and injection time, the amount unit, and with withSignal
// the detector signal. Throws ForeignChromError for what is not such a file
// (an ANDI mass-spectrometry file, other netCDF, a netCDF-4/HDF5 file,
// anything else) and for damaged ones.
//
// Written files deviate from the standard in ways it accepts: attributes
// spelt with "_units", numbers stored as text, blank texts, and -9999 (or the
// netCDF fill value) for "no value". Peaks without a name, or named without an
// amount, are left out and counted.
ForeignChrom ReadAndi(const QByteArray &bytes, bool withSignal);
