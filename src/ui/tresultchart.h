#pragma once

#include "concentrationgraph.h"
#include "identtables.h"

#include <QChartView>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <vector>

class QChart;
class QLineSeries;
class QRubberBand;
class QValueAxis;
class PointMarksItem;
class TComponentNamesItem;

// The comparison chart of the grade compared last: one point per row of InDB in
// table order (x = row index from 0) on the lines "Мин.", "Смесь", "Сред." (kept
// but switched off) and "Макс.", and the rows' standard names written upright
// along the base line. The user zooms by dragging a rectangle in any direction;
// a double click undoes the zoom.
//
// The same chart renders into an off-screen picture of any size without being
// shown and without changing what the window shows. The reports' picture is
// drawn by ConcentrationGraph from the same data and ranges (GraphView()).
class TResultChart : public QChartView
{
    Q_OBJECT

public:
    static constexpr int ReportWidth = 850;
    static constexpr int ReportHeight = 690;

    explicit TResultChart(QWidget *parent = nullptr);

    // Title of the concentration axis for a concentration source 1-4; empty for
    // any other number.
    static QString ConcTitle(int AConcNumber);
    // Sets the concentration axis title; a number outside 1-4 leaves it as it is.
    void SetConcNumber(int AConcNumber);

    // Redraws the chart from the rows of InDB: the axis title from the
    // concentration source, then every series emptied and refilled. No rows
    // leave the chart empty. A zoom the user made stays in force.
    void FillComponentArray(const std::vector<InDBRow> &ARows, int AConcNumber);
    // The same from the table itself, which is walked to its end: its last row
    // becomes the current one.
    void FillComponentArray(InDBTable &AInDB, int AConcNumber);
    // Names the grade the chart shows above it ("Сорт: ПТ"); empty: no title.
    void SetGradeName(const QString &AName);
    QString GradeTitle() const;
    // Empties every series (the axis titles stay).
    void Clear();

    // Back to the full view of the data: what a double click on the chart does.
    void UndoZoom();
    bool IsZoomed() const { return m_zoomed; }
    // The ranges shown while the user has zoomed; none while the whole data
    // is shown.
    std::optional<GraphRanges> ZoomedView();
    // Zooms to a rectangle in the chart's coordinates (inside the plot area).
    void ZoomTo(const QRectF &ARect);
    // The rectangle a drag from AFrom to ATo zooms to, whichever way it went,
    // limited to the plot area.
    static QRectF ZoomRectangle(const QPointF &AFrom, const QPointF &ATo, const QRectF &APlotArea);

    // Draws the chart, laid out for the picture's size, on white into a new
    // picture; the chart on screen is left as it was.
    QImage renderImage(const QSize &ASize = QSize(ReportWidth, ReportHeight));

    // The parts, for the window and for tests.
    QLineSeries *Series1() const { return m_series1; } // "Мин."
    QLineSeries *Series2() const { return m_series2; } // "Смесь"
    QLineSeries *Series3() const { return m_series3; } // "Макс."
    QLineSeries *Series4() const { return m_series4; } // "Сред.", switched off
    QLineSeries *Series5() const { return m_series5; } // the base line of the names
    QValueAxis *AxisX();
    QValueAxis *AxisY();
    QStringList ComponentNames() const;
    const TComponentNamesItem *NamesItem() const { return m_names; }
    const PointMarksItem *PointMarks() const { return m_marks; }
    // The background the chart shows in the window.
    QBrush NormalBackground() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLineSeries *addSeries(const QString &title, quint32 bgr, Qt::PenStyle style);
    void setFullRanges(const GraphRanges &ranges, int ticks);
    void applyFullRanges();
    void setFullRangesNow();
    void takePendingRanges();
    void setAnimated(bool animated);
    void layoutChart();
    QPointF toChart(const QPoint &viewportPos) const;

    // What the series show, so that a refill with the same rows leaves the
    // chart alone: a redraw lays out both axes again, which costs more than
    // the comparison it shows.
    struct DrawnRow {
        double min = 0, conc = 0, average = 0, max = 0;
        QString name;
        bool operator==(const DrawnRow &) const = default;
    };
    std::vector<DrawnRow> m_drawn;
    int m_drawnConc = 0;
    bool m_drawnValid = false;
    // The full ranges wait to be set on the axes (the chart was out of sight).
    bool m_rangesPending = false;

    QChart *m_chart;
    QValueAxis *m_axisX;
    QValueAxis *m_axisY;
    QLineSeries *m_series1;
    QLineSeries *m_series2;
    QLineSeries *m_series4;
    QLineSeries *m_series3;
    QLineSeries *m_series5;
    TComponentNamesItem *m_names;
    PointMarksItem *m_marks;

    // The ranges that show all the data; a zoom leaves them for the undo.
    GraphRanges m_full;
    int m_fullTicks = 6;
    bool m_zoomed = false;

    QRubberBand *m_rubberBand = nullptr;
    QPointF m_dragOrigin; // chart coordinates
    bool m_dragging = false;
};
