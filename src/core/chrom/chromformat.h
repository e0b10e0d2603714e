#pragma once

#include <QByteArray>
#include <QString>

// The kinds of chromatogram file the program reads: the data system's own
// chromatogram (*.chr), the ANDI/AIA chromatography interchange file (netCDF,
// *.cdf) and a peak table (*.csv, *.txt).
enum class ChromFormat { Chr, Andi, Csv };

// The format of a file from its first bytes and its name: netCDF and HDF5
// signatures are ANDI files (the ANDI reader refuses what is not one), then the
// extension decides (.cdf and .nc ANDI, .csv and .txt a peak table); anything
// else is read as a chromatogram of the data system.
ChromFormat ChromFormatOf(const QString &path, const QByteArray &head);

// "chr", "andi" or "csv": the word of the format in the tool's output.
QString ChromFormatKey(ChromFormat format);

// True for the names a folder walk takes without being asked: *.chr and *.cdf.
bool IsChromFolderName(const QString &name);

// True for the names the window opens as chromatograms: *.chr, *.cdf, *.csv, *.txt.
bool IsChromFileName(const QString &name);
