#pragma once

#include "preparedreport.h"

#include <QImage>
#include <QPageLayout>
#include <QString>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;

// Draws prepared pages with QPainter: one renderer for the previewer, the
// printer, PDF and page pictures. Text is drawn line by line where the
// preparation placed it; nothing is laid out again.
namespace ReportRenderer {

// Draws a page on an active painter whose origin is the page's top-left
// corner, scaling report units to the device's resolution.
void drawPage(QPainter &painter, const PreparedPage &page);

// The paper the reports are laid out for: A4 portrait without margins.
QPageLayout reportLayout();

// Every page on a paged device (a printer, a previewer), one device page per
// prepared page. The device keeps the paper and margins it was given: each
// page is drawn from the top-left corner of the printable area, scaled down
// where it would not fit whole (a printer's non-printable edge clips nothing).
// Throws ReportError when the device refuses to start or to add a page.
// `overlay`, when given, draws over each page (0-based) in report units.
using PageOverlay = std::function<void(QPainter &painter, int page)>;
void drawReport(const PreparedReport &report, QPagedPaintDevice &device,
                const PageOverlay &overlay = {});

// The report as a PDF file with its fonts embedded, on the given paper. The
// file is written completely or not at all: the old file stays when anything
// fails. Throws ReportError with the reason.
void writePdf(const PreparedReport &report, const QString &path, const QString &title = QString(),
              const QPageLayout &layout = reportLayout());

// One page as a picture of the given resolution, on white.
QImage pageImage(const PreparedPage &page, double dpi);

// A PDF file written page by page, as the pages are prepared: nothing of a
// page is kept once it is drawn. The file appears only when commit()
// succeeds; destroyed before, it leaves the old file as it was. Throws
// ReportError with the reason.
class PdfDocument
{
public:
    explicit PdfDocument(const QString &path, const QString &title = QString(),
                         const QPageLayout &layout = reportLayout());
    ~PdfDocument();

    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    void addPage(const PreparedPage &page);
    int pageCount() const { return m_pages; }
    // Finishes the file and puts it in place; a document without pages gets
    // one blank page.
    void commit();

private:
    struct Writer;
    std::unique_ptr<Writer> m_writer;
    int m_pages = 0;
};

} // namespace ReportRenderer
