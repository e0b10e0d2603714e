#pragma once

#include "exportprogress.h"
#include "pagesource.h"
#include "preparedreport.h"

#include <QString>

// The report as an Excel workbook (XLSX) written by libxlsxwriter: one sheet
// for the whole report, each page's rows after the previous page's with a
// page break between them, pages fitted to the paper's width, numbers kept
// as numbers, pictures included.
namespace XlsxExport {

// Throws FileWriteError; the earlier file stays when the write fails or is
// stopped (ExportCancelled).
void write(const PreparedReport &report, const QString &fileName,
           const ExportProgress &progress = {});
// The same from pages read one at a time.
void write(const PageSource &pages, const QString &fileName, const ExportProgress &progress = {});

} // namespace XlsxExport
