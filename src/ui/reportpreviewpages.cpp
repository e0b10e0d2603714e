#include "reportpreviewpages.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {

// Grey between the pages and around them, in report units.
constexpr double Gap = 12.0;
constexpr double ZoomStep = 1.25;
constexpr double MinZoom = 0.1;
constexpr double MaxZoom = 8.0;
constexpr double UnitsPerInch = 96.0;

} // namespace

ReportPageView::ReportPageView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("PreviewView"));
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
}

void ReportPageView::setReport(const PreparedReport *report)
{
    m_report = report;
    m_tops.clear();
    m_width = 0;
    double y = Gap;
    for (int page = 0; page < pageCount(); ++page) {
        m_tops.push_back(y);
        const QSizeF size = pageSize(page);
        y += size.height() + Gap;
        m_width = std::max(m_width, size.width() + 2 * Gap);
    }
    m_height = y;
    m_current = 1;
    forgetPictures();
    applyZoomMode();
}

void ReportPageView::setOverlay(ReportRenderer::PageOverlay overlay)
{
    m_overlay = std::move(overlay);
    redraw();
}

void ReportPageView::redraw()
{
    forgetPictures();
    viewport()->update();
}

int ReportPageView::pageCount() const
{
    return m_report ? m_report->pageCount() : 0;
}

QSizeF ReportPageView::pageSize(int page) const
{
    const QSizeF size = m_report->pages[std::size_t(page)].size;
    return size.isEmpty() ? QSizeF(793.7, 1122.5) : size;
}

double ReportPageView::scale() const
{
    return m_zoom * logicalDpiY() / UnitsPerInch;
}

int ReportPageView::currentPage() const
{
    return pageCount() == 0 ? 0 : m_current;
}

void ReportPageView::setCurrentPage(int page)
{
    if (pageCount() == 0)
        return;
    page = std::clamp(page, 1, pageCount());
    verticalScrollBar()->setValue(int(std::lround((pageTop(page - 1) - Gap / 2) * scale())));
    // Near the end the page's top cannot reach the top of the view: it is
    // the current page all the same.
    if (m_current != page) {
        m_current = page;
        emit currentPageChanged();
    }
}

void ReportPageView::setZoomFactor(double factor)
{
    m_mode = Zoom::Custom;
    const int page = currentPage();
    m_zoom = std::clamp(factor, MinZoom, MaxZoom);
    forgetPictures();
    updateScrollBars();
    setCurrentPage(page);
    viewport()->update();
}

void ReportPageView::zoomIn()
{
    setZoomFactor(m_zoom * ZoomStep);
}

void ReportPageView::zoomOut()
{
    setZoomFactor(m_zoom / ZoomStep);
}

void ReportPageView::fitToWidth()
{
    m_mode = Zoom::FitWidth;
    applyZoomMode();
}

void ReportPageView::fitInView()
{
    m_mode = Zoom::FitPage;
    applyZoomMode();
}

void ReportPageView::applyZoomMode()
{
    const int page = currentPage();
    if (m_mode != Zoom::Custom && pageCount() > 0) {
        const double unit = logicalDpiY() / UnitsPerInch;
        const QSizeF size = pageSize(std::max(0, page - 1));
        const double byWidth = viewport()->width() / ((size.width() + 2 * Gap) * unit);
        const double byHeight = viewport()->height() / ((size.height() + 2 * Gap) * unit);
        m_zoom = std::clamp(m_mode == Zoom::FitWidth ? byWidth : std::min(byWidth, byHeight),
                            MinZoom, MaxZoom);
        forgetPictures();
    }
    updateScrollBars();
    if (page > 0)
        setCurrentPage(page);
    viewport()->update();
}

void ReportPageView::updateScrollBars()
{
    const QSize area = viewport()->size();
    const int width = int(std::ceil(m_width * scale()));
    const int height = int(std::ceil(m_height * scale()));
    horizontalScrollBar()->setRange(0, std::max(0, width - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setSingleStep(std::max(1, area.width() / 20));
    verticalScrollBar()->setRange(0, std::max(0, height - area.height()));
    verticalScrollBar()->setPageStep(area.height());
    verticalScrollBar()->setSingleStep(std::max(1, area.height() / 20));
}

void ReportPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_mode == Zoom::Custom)
        updateScrollBars();
    else
        applyZoomMode();
}

void ReportPageView::scrollContentsBy(int, int)
{
    // The first page whose foot lies below the top of the view.
    const double top = verticalScrollBar()->value() / scale();
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end(), top + Gap);
    int page = int(it - m_tops.begin());
    if (page >= 1 && page <= pageCount() && pageTop(page - 1) + pageSize(page - 1).height() <= top)
        ++page;
    page = std::clamp(page, 1, std::max(1, pageCount()));
    if (page != m_current) {
        m_current = page;
        emit currentPageChanged();
    }
    viewport()->update();
}

const QImage &ReportPageView::picture(int page)
{
    for (const auto &[number, image] : m_pictures)
        if (number == page)
            return image;
    const double ratio = devicePixelRatioF();
    const double pixels = scale() * ratio; // image pixels a report unit
    const QSizeF size = pageSize(page);
    QImage image(int(std::ceil(size.width() * pixels)), int(std::ceil(size.height() * pixels)),
                 QImage::Format_RGB32);
    // drawPage scales report units by the device's resolution.
    const int dotsPerMeter = int(std::lround(pixels * UnitsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        const PreparedPage &prepared = m_report->pages[std::size_t(page)];
        ReportRenderer::drawPage(painter, prepared);
        if (m_overlay) {
            painter.scale(pixels, pixels);
            m_overlay(painter, page);
        }
    }
    image.setDevicePixelRatio(ratio);
    m_pictures.emplace_back(page, std::move(image));
    // As many as are in view, so a repaint draws nothing twice.
    while (m_pictures.size() > std::size_t(std::max(KeptPictures, m_inView)))
        m_pictures.pop_front();
    return m_pictures.back().second;
}

void ReportPageView::forgetPictures()
{
    m_pictures.clear();
}

void ReportPageView::paintEvent(QPaintEvent *event)
{
    if (pageCount() == 0)
        return;
    QPainter painter(viewport());
    const double s = scale();
    const double contentWidth = m_width * s;
    // Pages are centred when the view is wider than they are.
    const double left = contentWidth < viewport()->width()
                            ? (viewport()->width() - contentWidth) / 2
                            : -horizontalScrollBar()->value();
    const double top = -verticalScrollBar()->value();
    const QRectF visible = QRectF(event->rect()).translated(-left, -top);
    const double from = visible.top() / s;
    const double to = visible.bottom() / s;
    auto first = std::upper_bound(m_tops.begin(), m_tops.end(), from);
    int page = std::max(0, int(first - m_tops.begin()) - 1);
    const auto last = std::upper_bound(m_tops.begin(), m_tops.end(), to);
    m_inView = int(last - m_tops.begin()) - page;
    for (; page < pageCount() && pageTop(page) <= to; ++page) {
        const QSizeF size = pageSize(page);
        const QRectF rect(left + (m_width - size.width()) / 2 * s, top + pageTop(page) * s,
                          size.width() * s, size.height() * s);
        if (rect.bottom() < event->rect().top())
            continue;
        painter.fillRect(rect.translated(3, 3), QColor(0, 0, 0, 60));
        painter.drawImage(rect.topLeft(), picture(page));
    }
}
