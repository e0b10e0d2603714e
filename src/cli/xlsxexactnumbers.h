#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// libxlsxwriter, as Debian builds it, stores a number with 16 significant
// digits ("%.16G"), and about half of all doubles need 17 to read back as
// themselves: 0.1 + 0.2 would be stored as 0.3. The cells whose number that
// form loses are noted while a sheet is filled; in the finished workbook their
// stored text is replaced by the shortest one that reads back exactly.
namespace XlsxExactNumbers {

struct Cell {
    int row = 0; // 0-based, as libxlsxwriter counts
    int column = 0;
    double value = 0;
};

// True when the library's 16 digits read back as value.
bool keptByLibrary(double value);

// The cell's reference as the sheet's XML names it: (0, 0) is "A1".
QByteArray reference(int row, int column);

// The XML of a sheet with the numbers of cells (in the order of the sheet:
// by row, then by column) written in full. Empty when a cell is not found as a
// number, which a sheet from libxlsxwriter never does.
QByteArray rewrite(const QByteArray &xml, const std::vector<Cell> &cells);

// Rewrites the numbers of cells in the entry sheetEntry of the workbook file
// at path; the reason on failure, empty on success.
QString restore(const QString &path, const char *sheetEntry, const std::vector<Cell> &cells);

} // namespace XlsxExactNumbers
