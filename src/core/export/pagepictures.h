#pragma once

#include "exportformats.h"
#include "exportprogress.h"
#include "pagesource.h"
#include "preparedreport.h"

#include <QImage>
#include <QString>
#include <functional>

// The pages of a report as pictures: one BMP, JPEG or GIF file per page, all
// of them or none. Page 1 goes to the name given, page n to the name with
// "_n" before its ending. Pages an earlier, longer export of the same name
// left after the new last page (the numbers following on from it, files of
// exactly those names) are removed once the new pages are in place: they
// would pass for pages of the new report.
//
// Pages are drawn and encoded on the calling thread and helpers beside it,
// one page per thread at a time, so memory holds only the pages in the works.
namespace PagePictures {

// Pages are drawn at the resolution of the report units: one pixel a unit.
constexpr double Dpi = 96.0;
constexpr int JpegQuality = 90;

QImage render(const PreparedPage &page);

// Runs work(page) for pages 0..count-1 on this thread and as many helper
// threads as there are cores and the system starts. The first exception a
// page throws stops the pages not yet started and is thrown again here.
void forEachPage(int count, const std::function<void(int page)> &work);

// format is Bmp, Jpeg or Gif. Throws FileWriteError or ReportError, or
// ExportCancelled when progress says stop; no file is replaced then. Progress
// is told on the calling thread, as the pages it draws are done.
void write(const PreparedReport &report, ExportFormat format, const QString &fileName,
           const ExportProgress &progress = {});
// The same from pages read one at a time (on the helper threads too).
void write(const PageSource &pages, ExportFormat format, const QString &fileName,
           const ExportProgress &progress = {});

// The page pictures numbered pages+1, pages+2, ... of fileName, as long as
// each is there and a file (a folder or other thing of such a name ends the
// run and stays): the pages of an earlier, longer export.
QStringList laterPages(const QString &fileName, int pages);

} // namespace PagePictures
