#pragma once

#include "exportprogress.h"
#include "pagesource.h"
#include "preparedreport.h"

#include <QString>

// The report as OpenDocument files, written with Qt's XML writer and zipped
// with libzip. Both lay the pages on one grid (ExportGrid):
// - text (ODT): one table per page, on a page of the report's size, with the
//   rows as tall and the columns as wide as printed and a page break between
//   the tables;
// - spreadsheet (ODS): one sheet holding every page, a page break before each
//   page's first row, numbers kept as numbers.
// Pictures are embedded as PNG; the page footers are kept.
namespace OdfExport {

// Both throw FileWriteError or ReportError; the earlier file stays when the
// write fails or is stopped (ExportCancelled).
void writeText(const PreparedReport &report, const QString &fileName,
               const ExportProgress &progress = {});
void writeSpreadsheet(const PreparedReport &report, const QString &fileName,
                      const ExportProgress &progress = {});
// The same from pages read one at a time.
void writeText(const PageSource &pages, const QString &fileName,
               const ExportProgress &progress = {});
void writeSpreadsheet(const PageSource &pages, const QString &fileName,
                      const ExportProgress &progress = {});

} // namespace OdfExport
