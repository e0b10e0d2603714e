#include "reportrenderer.h"

#include "reporterror.h"
#include "reportfonts.h"
#include "reportunits.h"

#include "checkedsavefile.h"
#include "filewriteerror.h"

#include <QFileInfo>
#include <QHash>
#include <QLinearGradient>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <new>

namespace ReportRenderer {

namespace {

// The frame's lines as filled strips: what the square-capped pen covers,
// without the corners twice. Smoothed, Qt fills a strip several times faster
// than it strokes a line, and a page of a big table has thousands of lines.
// Qt's painters, its PDF engine and fontconfig do not all check their
// allocations: one that fails near the end of the memory allowed (ulimit -v)
// is used all the same and ends the program. Before each page, and before a
// PDF's tail, that much room must be there, or the work ends as out of
// memory (std::bad_alloc) while it can still end cleanly.
constexpr std::size_t PageRoom = std::size_t(24) << 20;

void requireRoom()
{
    void *room = std::malloc(PageRoom);
    if (!room)
        throw std::bad_alloc();
    std::free(room);
}

// The picture as 32-bit RGB, converted on this thread. Painters (the PDF
// engine for any other format) convert a large picture with QImage, which
// does it on helper threads and waits for ever for one the system could not
// start (short of memory).
QImage asRgb32(const QImage &image)
{
    const QImage::Format format = image.format();
    if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied)
        return image;
    QImage converted(image.size(), QImage::Format_RGB32);
    if (converted.isNull())
        throw std::bad_alloc();
    converted.setDotsPerMeterX(image.dotsPerMeterX());
    converted.setDotsPerMeterY(image.dotsPerMeterY());
    const bool bgr = format == QImage::Format_BGR888;
    for (int y = 0; y < image.height(); ++y) {
        auto *target = reinterpret_cast<QRgb *>(converted.scanLine(y));
        if (bgr || format == QImage::Format_RGB888) {
            const uchar *source = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x, source += 3)
                target[x] = bgr ? qRgb(source[2], source[1], source[0])
                                : qRgb(source[0], source[1], source[2]);
        } else {
            for (int x = 0; x < image.width(); ++x)
                target[x] = image.pixel(x, y);
        }
    }
    return converted;
}

void fillFrame(QPainter &painter, const QRectF &rect, const ReportFrame &frame)
{
    const double w = frame.width;
    const double h = w / 2;
    const QColor colour = frame.color;
    const bool top = frame.sides & ReportFrame::Top;
    const bool bottom = frame.sides & ReportFrame::Bottom;
    if (top)
        painter.fillRect(QRectF(rect.left() - h, rect.top() - h, rect.width() + w, w), colour);
    if (bottom)
        painter.fillRect(QRectF(rect.left() - h, rect.bottom() - h, rect.width() + w, w), colour);
    // The upright lines between the strips across.
    const double from = top ? rect.top() + h : rect.top() - h;
    const double to = bottom ? rect.bottom() - h : rect.bottom() + h;
    if (to <= from)
        return;
    if (frame.sides & ReportFrame::Left)
        painter.fillRect(QRectF(rect.left() - h, from, w, to - from), colour);
    if (frame.sides & ReportFrame::Right)
        painter.fillRect(QRectF(rect.right() - h, from, w, to - from), colour);
}

void drawFrame(QPainter &painter, const QRectF &rect, const ReportFrame &frame)
{
    if (frame.sides == 0)
        return;
    // Pictures (page pictures, the previewer): strips. Vector outputs keep
    // lines, which are smaller there.
    if (painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster
        && frame.width > 0) {
        fillFrame(painter, rect, frame);
        return;
    }
    QPen pen(frame.color, frame.width);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (frame.sides == ReportFrame::All) {
        painter.drawRect(rect);
        return;
    }
    if (frame.sides & ReportFrame::Left)
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
    if (frame.sides & ReportFrame::Top)
        painter.drawLine(rect.topLeft(), rect.topRight());
    if (frame.sides & ReportFrame::Right)
        painter.drawLine(rect.topRight(), rect.bottomRight());
    if (frame.sides & ReportFrame::Bottom)
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

class FontCache
{
public:
    explicit FontCache(double paintScale)
        : m_scale(paintScale)
    {
    }
    const QFont &font(const ReportFont &font)
    {
        const QString key =
            QStringLiteral("%1|%2|%3").arg(font.family).arg(font.size).arg(font.bold);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end())
            it = m_fonts.insert(key, ReportFonts::font(font, m_scale));
        return *it;
    }

private:
    double m_scale;
    QHash<QString, QFont> m_fonts;
};

} // namespace

void drawPage(QPainter &painter, const PreparedPage &page)
{
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : ReportUnits::PerInch;
    const double scale = dpi / ReportUnits::PerInch;
    painter.save();
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    FontCache fonts(scale);
    for (const PreparedItem &item : page.items) {
        switch (item.kind) {
        case PreparedItem::Kind::Text:
            if (item.fill.isValid())
                painter.fillRect(item.rect, item.fill);
            drawFrame(painter, item.rect, item.frame);
            if (!item.lines.empty()) {
                painter.setFont(fonts.font(item.font));
                painter.setPen(item.font.color);
                for (const PreparedLine &line : item.lines)
                    painter.drawText(line.baseline, line.text);
            }
            break;
        case PreparedItem::Kind::Gradient: {
            QLinearGradient gradient(item.rect.topLeft(), item.rect.bottomLeft());
            gradient.setColorAt(0, item.topColor);
            gradient.setColorAt(1, item.bottomColor);
            painter.fillRect(item.rect, gradient);
            break;
        }
        case PreparedItem::Kind::Picture:
            // Opaque: the picture's area is white where the picture is not.
            painter.fillRect(item.rect, item.fill.isValid() ? item.fill : QColor(Qt::white));
            if (const QImage image = item.image(); !image.isNull()) {
                const QRectF target(item.rect.topLeft(), QSizeF(image.width(), image.height()));
                painter.save();
                painter.setClipRect(item.rect);
                painter.drawImage(target, asRgb32(image));
                painter.restore();
            }
            drawFrame(painter, item.rect, item.frame);
            break;
        }
    }
    painter.restore();
}

QPageLayout reportLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

namespace {

const QString notStarted = QStringLiteral("Не удалось начать вывод отчета на устройство.");
const QString notFinished = QStringLiteral("Не удалось завершить вывод отчета на устройство.");
const QString alreadyFinished = QStringLiteral("Файл отчета уже закрыт.");

QString pageRefused(int page)
{
    return QStringLiteral("Устройство вывода не приняло страницу %1 отчета.").arg(page);
}

// Draws a page in the device's printable area, whose top-left corner is the
// painter's origin, scaled down when the page is larger than the area.
void drawPageFitted(QPainter &painter, const PreparedPage &page,
                    const std::function<void(QPainter &)> &overlay = {})
{
    const QPaintDevice *device = painter.device();
    // drawPage's scale: report units to the device's pixels.
    const double scale = device ? device->logicalDpiY() / ReportUnits::PerInch : 1.0;
    double fit = 1.0;
    if (device && !page.size.isEmpty()) {
        fit = std::min({1.0, device->width() / (page.size.width() * scale),
                        device->height() / (page.size.height() * scale)});
    }
    painter.save();
    if (fit < 1.0)
        painter.scale(fit, fit);
    drawPage(painter, page);
    if (overlay) {
        painter.scale(scale, scale);
        overlay(painter);
    }
    painter.restore();
}

} // namespace

void drawReport(const PreparedReport &report, QPagedPaintDevice &device, const PageOverlay &overlay)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw ReportError(notStarted);
    for (int i = 0; i < report.pageCount(); ++i) {
        if (i > 0 && !device.newPage()) {
            painter.end();
            throw ReportError(pageRefused(i + 1));
        }
        if (overlay)
            drawPageFitted(painter, report.pages[std::size_t(i)],
                           [&overlay, i](QPainter &p) { overlay(p, i); });
        else
            drawPageFitted(painter, report.pages[std::size_t(i)]);
    }
    if (!painter.end())
        throw ReportError(notFinished);
}

void writePdf(const PreparedReport &report, const QString &path, const QString &title,
              const QPageLayout &layout)
{
    PdfDocument document(path, title, layout);
    for (const PreparedPage &page : report.pages)
        document.addPage(page);
    document.commit();
}

// Every write of the PDF writer is checked: a full disk or a lost share
// cancels the save and the earlier file stays as it was.
struct PdfDocument::Writer {
    Writer(const QString &path, const QString &title, const QPageLayout &layout)
        : file(path)
    {
        file.create();
        writer = std::make_unique<QPdfWriter>(&file);
        writer->setResolution(int(ReportUnits::LayoutDpi));
        writer->setCreator(QStringLiteral("VelmarIdent"));
        writer->setTitle(title.isEmpty() ? QFileInfo(path).completeBaseName() : title);
        writer->setPageLayout(layout);
    }

    CheckedSaveFile file;
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<QPainter> painter = std::make_unique<QPainter>();
};

PdfDocument::PdfDocument(const QString &path, const QString &title, const QPageLayout &layout)
{
    try {
        m_writer = std::make_unique<Writer>(path, title, layout);
    } catch (const FileWriteError &error) {
        throw ReportError(error.message());
    }
}

PdfDocument::~PdfDocument()
{
    // Reached while an error (out of memory too) unwinds: ending the painter
    // would write the document's tail, which needs memory that may not be
    // there (Qt's PDF engine uses a failed allocation as it is). The painter
    // and the PDF writer are left as they are, never used again; the checked
    // save removes its temporary file.
    if (m_writer && m_writer->painter->isActive()) {
        if (std::uncaught_exceptions() > 0) {
            (void)m_writer->painter.release();
            (void)m_writer->writer.release();
        } else {
            m_writer->painter->end();
        }
    }
}

void PdfDocument::addPage(const PreparedPage &page)
{
    if (!m_writer)
        throw ReportError(alreadyFinished);
    requireRoom();
    QPainter &painter = *m_writer->painter;
    if (m_pages == 0) {
        if (!painter.begin(m_writer->writer.get()))
            throw ReportError(notStarted);
    } else if (!m_writer->writer->newPage()) {
        throw ReportError(pageRefused(m_pages + 1));
    }
    drawPageFitted(painter, page);
    ++m_pages;
}

void PdfDocument::commit()
{
    if (!m_writer)
        throw ReportError(alreadyFinished);
    QPainter &painter = *m_writer->painter;
    if (m_pages == 0 && !painter.begin(m_writer->writer.get()))
        throw ReportError(notStarted);
    requireRoom();
    if (!painter.end())
        throw ReportError(notFinished);
    try {
        m_writer->writer.reset();
        m_writer->file.commit();
    } catch (const FileWriteError &error) {
        throw ReportError(error.message());
    }
    m_writer.reset();
}

QImage pageImage(const PreparedPage &page, double dpi)
{
    requireRoom();
    const double scale = dpi / ReportUnits::PerInch;
    QImage image(int(std::ceil(page.size.width() * scale)),
                 int(std::ceil(page.size.height() * scale)), QImage::Format_RGB32);
    // A picture Qt could not allocate is null: painting on it does nothing.
    if (image.isNull())
        throw std::bad_alloc();
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawPage(painter, page);
    painter.end();
    return image;
}

} // namespace ReportRenderer
