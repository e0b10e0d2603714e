#pragma once

#include "exportformats.h"
#include "preparedreport.h"

#include <QImage>
#include <QString>
#include <functional>

// The pages of a report as pictures: one BMP, JPEG or GIF file per page, all
// of them or none. Page 1 goes to the name given, page n to the name with
// "_n" before its ending.
//
// Pages are drawn and encoded on the threads of Qt's pool, one page per
// thread at a time, so memory holds only the pages in the works.
namespace PagePictures {

// Pages are drawn at the resolution of the report units: one pixel a unit.
constexpr double Dpi = 96.0;
constexpr int JpegQuality = 90;

QImage render(const PreparedPage &page);

// Runs work(page) for pages 0..count-1 on the pool's threads. The first
// exception a page throws stops the pages not yet started and is thrown
// again here.
void forEachPage(int count, const std::function<void(int page)> &work);

// format is Bmp, Jpeg or Gif. Throws FileWriteError or ReportError.
void write(const PreparedReport &report, ExportFormat format, const QString &fileName);

} // namespace PagePictures
