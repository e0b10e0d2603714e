#pragma once

#include "exportprogress.h"
#include "pagesource.h"
#include "preparedreport.h"

#include <QString>

// The report as one HTML page of fixed width: every report page is a box of
// the page's size, and every item sits where it prints, each text line on its
// baseline. Pictures are embedded as PNG, so the page is one file.
namespace HtmlExport {

// Throws FileWriteError; the earlier file stays when the write fails or is
// stopped (ExportCancelled).
void write(const PreparedReport &report, const QString &fileName,
           const ExportProgress &progress = {});
// The same from pages read one at a time.
void write(const PageSource &pages, const QString &fileName, const ExportProgress &progress = {});

} // namespace HtmlExport
