#pragma once

#include "exportprogress.h"
#include "pagesource.h"
#include "preparedreport.h"

#include <QString>

// The report as one TIFF file of as many pages, written by libtiff: RGB,
// PackBits compressed (the white of a page packs as well as with LZW, at a
// tenth of the time), at the resolution of the page pictures.
namespace TiffExport {

// Throws FileWriteError (with libtiff's reason) or ReportError; the earlier
// file stays when the write fails or is stopped (ExportCancelled).
void write(const PreparedReport &report, const QString &fileName,
           const ExportProgress &progress = {});
// The same from pages read one at a time.
void write(const PageSource &pages, const QString &fileName, const ExportProgress &progress = {});

} // namespace TiffExport
