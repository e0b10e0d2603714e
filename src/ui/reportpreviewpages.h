#pragma once

#include "preparedreport.h"
#include "reportrenderer.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <deque>
#include <vector>

// The pages of a prepared report one below the other, as the previewer shows
// them. A page is drawn from the report's items when it comes into view and
// only the few pages last drawn are kept as pictures: a report of thousands
// of pages takes no more memory on the screen than one of three.
class ReportPageView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class Zoom { Custom, FitWidth, FitPage };

    explicit ReportPageView(QWidget *parent = nullptr);

    // The report shown; it must live as long as the view shows it.
    void setReport(const PreparedReport *report);
    // Draws over each page (0-based), in report units; pages are drawn again.
    void setOverlay(ReportRenderer::PageOverlay overlay);
    // Draws every page again, the overlay changed.
    void redraw();

    int pageCount() const;
    // 1-based: the first page still in view at the top.
    int currentPage() const;
    // Scrolls the page's top into view.
    void setCurrentPage(int page);

    Zoom zoomMode() const { return m_mode; }
    // 1.0: the page at its paper size.
    double zoomFactor() const { return m_zoom; }
    void setZoomFactor(double factor);
    void zoomIn();
    void zoomOut();
    void fitToWidth();
    void fitInView();

    // Pages held as pictures at the moment: a few, or those in view when
    // more are.
    int keptPictures() const { return int(m_pictures.size()); }
    static constexpr int KeptPictures = 4;

signals:
    void currentPageChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Report units from the top of the column of pages to page i's top.
    double pageTop(int page) const { return m_tops[std::size_t(page)]; }
    QSizeF pageSize(int page) const;
    // Pixels a report unit takes on the screen: the zoom, at 96 units an inch.
    double scale() const;
    void applyZoomMode();
    void updateScrollBars();
    const QImage &picture(int page);
    void forgetPictures();

    const PreparedReport *m_report = nullptr;
    ReportRenderer::PageOverlay m_overlay;
    std::vector<double> m_tops;
    double m_width = 0;  // widest page with its gaps, report units
    double m_height = 0; // all pages with their gaps
    Zoom m_mode = Zoom::Custom;
    double m_zoom = 1.0;
    int m_current = 1;
    int m_inView = 0; // pages the last paint showed
    // The pages last drawn, newest last.
    std::deque<std::pair<int, QImage>> m_pictures;
};
