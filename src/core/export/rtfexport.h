#pragma once

#include "exportprogress.h"
#include "pagesource.h"
#include "preparedreport.h"

#include <QString>

// The report as a Rich Text document laid out like the page: every page is a
// table whose rows are as tall and whose cells are as wide as printed, on a
// page of the report's size, with a page break between pages. The page
// footer is plain text at the foot of its page. Pictures are embedded as PNG.
namespace RtfExport {

// Throws FileWriteError; the earlier file stays when the write fails or is
// stopped (ExportCancelled).
void write(const PreparedReport &report, const QString &fileName,
           const ExportProgress &progress = {});
// The same from pages read one at a time.
void write(const PageSource &pages, const QString &fileName, const ExportProgress &progress = {});

} // namespace RtfExport
