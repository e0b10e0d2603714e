#pragma once

#include "exportprogress.h"
#include "pagesource.h"
#include "preparedreport.h"

#include <QString>

// The report as an XML spreadsheet in the Excel 2003 format (SpreadsheetML):
// one sheet holding every page without page breaks, the page footers and
// the rows left empty dropped, numbers kept as numbers, no pictures. The
// creator is "PelorinWin".
namespace SpreadsheetMlExport {

// Throws FileWriteError; the earlier file stays when the write fails or is
// stopped (ExportCancelled).
void write(const PreparedReport &report, const QString &fileName,
           const ExportProgress &progress = {});
// The same from pages read one at a time.
void write(const PageSource &pages, const QString &fileName, const ExportProgress &progress = {});

} // namespace SpreadsheetMlExport
