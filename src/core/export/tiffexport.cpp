/*
 * Writes a report as one multi-page TIFF through libtiff, into the path that LibraryOutput
 * supplies, which fail() or commit() then settles. Pages are rendered a batch at a time, converted
 * to 24-bit RGB and written in page order, each page as its own directory. Progress is told after
 * each page is written. The handlers bound to the open options keep libtiff's first error reason.
 * Any recorded error fails the output, even when every call returned success.
 */
#include "tiffexport.h"

#include "libraryoutput.h"
#include "pagepictures.h"

#include <QByteArray>
#include <QImage>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <tiffio.h>

namespace TiffExport {

namespace {

// libtiff's messages go here instead of to the standard error stream. The
// reason reported is the system's for the first error (a full disk), or else
// libtiff's own text.
struct Messages {
    // This stays empty until the first error arrives, and later errors never overwrite it.
    QString firstError;
};

int onError(TIFF *, void *userData, const char *, const char *format, va_list arguments)
{
    // errno is read first, before vsnprintf or the QString calls can change it.
    const int systemError = errno;
    auto *messages = static_cast<Messages *>(userData);
    if (messages->firstError.isEmpty()) {
        char text[512];
        // A message longer than 511 characters is cut off to fit the buffer.
        std::vsnprintf(text, sizeof text, format, arguments);
        messages->firstError =
            systemError != 0 ? qt_error_string(systemError) : QString::fromLocal8Bit(text);
    }
    return 1;
}

// Warnings are dropped, so nothing reaches the standard error stream and nothing fails the write.
int onWarning(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

// The tags describe three 8-bit samples per pixel, which matches the Format_RGB888 pictures that
// write() passes in. page is counted from zero and sent with the total page count.
bool writePage(TIFF *tiff, const QImage &image, int page, int pageCount)
{
    const auto width = uint32_t(image.width());
    const auto height = uint32_t(image.height());
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tiff, TIFFTAG_PAGENUMBER, uint16_t(page), uint16_t(pageCount));
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_PACKBITS));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(PagePictures::Dpi));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(PagePictures::Dpi));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    TIFFSetField(tiff, TIFFTAG_SOFTWARE, "VelmarIdent");
    // libtiff may change a scan line while encoding it: a copy of each.
    QByteArray line(image.bytesPerLine(), Qt::Uninitialized);
    for (uint32_t y = 0; y < height; ++y) {
        memcpy(line.data(), image.constScanLine(int(y)), std::size_t(line.size()));
        if (TIFFWriteScanline(tiff, line.data(), y, 0) < 0)
            return false;
    }
    // Writing the directory finishes this page, so the next set of tags starts the next page.
    return TIFFWriteDirectory(tiff) != 0;
}

} // namespace

void write(const PageSource &report, const QString &fileName, const ExportProgress &progress)
{
    LibraryOutput output(fileName);
    Messages messages;
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions *)> options(TIFFOpenOptionsAlloc(),
                                                                          TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), onError, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), onWarning, nullptr);
    // Clearing errno keeps a value left by earlier calls from being reported as the system's
    // reason.
    errno = 0;
    TIFF *tiff = TIFFOpenExt(output.libraryPath().constData(), "w", options.get());
    if (!tiff)
        output.fail(messages.firstError);
    // Closed however the pages end, a stop asked for by the caller too.
    std::unique_ptr<TIFF, void (*)(TIFF *)> closer(tiff, TIFFClose);
    // A few pages at a time are drawn on the pool's threads, then written
    // in their order.
    const int batch = 2 * std::max(1, QThread::idealThreadCount());
    std::vector<QImage> pictures;
    bool ok = true;
    // Because ok is part of the loop condition, no more batches are rendered after a page fails to
    // write.
    for (int first = 0; ok && first < report.pageCount(); first += batch) {
        // As an example, with 8 threads the batch is 16 pages, so 40 pages go in batches of 16, 16
        // and 8.
        const int count = std::min(batch, report.pageCount() - first);
        // assign drops the previous batch's pictures, so at most one batch of page images is held
        // in memory at once.
        pictures.assign(std::size_t(count), QImage());
        // Each page fills only its own slot, so the threads never share a slot and page order
        // survives whatever order they finish in.
        PagePictures::forEachPage(count, [&](int i) {
            pictures[std::size_t(i)] = PagePictures::render(*report.page(first + i))
                                           .convertToFormat(QImage::Format_RGB888);
        });
        for (int i = 0; ok && i < count; ++i) {
            ok = writePage(tiff, pictures[std::size_t(i)], first + i, report.pageCount());
            if (ok)
                progress.pageDone(first + i + 1, report.pageCount());
        }
    }
    // The data is flushed only when every page was written.
    ok = ok && TIFFFlush(tiff) != 0;
    // The file is closed before fail() or commit(), and any error libtiff reports while closing is
    // already in messages for the check below.
    closer.reset();
    if (!ok || !messages.firstError.isEmpty())
        output.fail(messages.firstError.isEmpty() ? QStringLiteral("libtiff failed")
                                                  : messages.firstError);
    output.commit();
}

void write(const PreparedReport &report, const QString &fileName, const ExportProgress &progress)
{
    // The prepared report is wrapped as a page source, so both overloads share one writing path.
    write(ReportPages(report), fileName, progress);
}

} // namespace TiffExport
