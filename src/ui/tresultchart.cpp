/*
 * Shows per-component minimum, mixture, average and maximum concentrations as line series over
 * integer x positions. A separate item paints the component names, and another shows point marks
 * when there is a single row. FillComponentArray turns rows into series and stores the full axis
 * ranges computed by ConcentrationGraph. Those ranges are applied only while the view is visible;
 * otherwise they stay pending until the view is shown, an axis is requested, a zoom starts or an
 * image is rendered. A left-drag inside the plot zooms into a rubber-band rectangle and a
 * double-click returns to the full ranges. renderImage draws the chart at a given size on white
 * and restores the on-screen state afterwards.
 */
#include "tresultchart.h"

#include "bgrcolor.h"
#include "pointmarksitem.h"
#include "tcomponentnamesitem.h"

#include <QApplication>
#include <QChart>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QValueAxis>
#include <algorithm>

namespace {

// Line colours, as 0xBBGGRR.
constexpr quint32 Blue = 0xFF0000;
constexpr quint32 Black = 0x000000;
constexpr quint32 Olive = 0x008080;
constexpr quint32 Red = 0x0000FF;

// The width of every series pen.
constexpr int LineWidth = 2;
// The marks of a line that has a single point.
constexpr qreal PointMarkSize = 9;
// A drag smaller than this (in pixels, either way) is a click, not a zoom.
constexpr qreal MinZoomSide = 3;
constexpr int ZoomAnimationMs = 300;

} // namespace

TResultChart::TResultChart(QWidget *parent)
    : QChartView(parent)
    , m_chart(new QChart)
    , m_axisX(new QValueAxis)
    , m_axisY(new QValueAxis)
{
    setChart(m_chart);
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::NoRubberBand); // the drag is handled here, in every direction

    m_chart->setBackgroundBrush(NormalBackground());
    m_chart->setBackgroundRoundness(0);
    m_chart->setDropShadowEnabled(false);
    m_chart->layout()->setContentsMargins(0, 0, 0, 0); // the background fills the view
    // Axis numbers with the decimal comma, whatever the process locale.
    QLocale numbers(QLocale::Russian, QLocale::Russia);
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    m_chart->setLocale(numbers);
    m_chart->setLocalizeNumbers(true);
    // The chart starts unanimated. Only mouse zooms switch series animation on, through
    // setAnimated(true), while Clear and renderImage switch it off again. The duration applies
    // whenever animation is on.
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->setAnimationDuration(ZoomAnimationMs);

    // The component names stand under the plot (the names item's room), in
    // place of the axis' numbers and title.
    m_axisX->setTitleText(QStringLiteral("Компоненты"));
    m_axisX->setTitleVisible(false);
    m_axisX->setLabelsColor(Qt::transparent);
    m_axisX->setLabelsVisible(false);
    // One grid line through every component.
    m_axisX->setTickType(QValueAxis::TicksDynamic);
    // Anchored at 0 with a step of 1, so a grid line falls on each integer x, which is where
    // FillComponentArray puts row i.
    m_axisX->setTickAnchor(0);
    m_axisX->setTickInterval(1);
    m_axisY->setTitleText(ConcTitle(1));
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);

    // Drawing and legend order.
    m_series1 = addSeries(QStringLiteral("Мин."), Blue, Qt::SolidLine);
    m_series2 = addSeries(QStringLiteral("Смесь"), Black, Qt::SolidLine);
    m_series4 = addSeries(QStringLiteral("Сред."), Olive, Qt::DashDotDotLine);
    m_series3 = addSeries(QStringLiteral("Макс."), Red, Qt::SolidLine);
    // This pen-less series holds the (i, 0) points that the names item reads.
    m_series5 = addSeries(QString(), Black, Qt::NoPen);

    // "Сред." is kept filled but switched off: not drawn, not in the legend. The
    // base series draws nothing itself; its names are painted upright by the
    // names item.
    m_series4->setVisible(false);
    for (QLineSeries *hidden : {m_series4, m_series5}) {
        for (QLegendMarker *marker : m_chart->legend()->markers(hidden))
            marker->setVisible(false);
    }
    m_names = new TComponentNamesItem(m_chart, m_series5);
    // Only the three drawn series get marks; the average series is left out.
    m_marks = new PointMarksItem(m_chart, {m_series1, m_series2, m_series3}, PointMarkSize);
    m_marks->setVisible(false);

    m_chart->legend()->setAlignment(Qt::AlignTop);
    m_chart->legend()->setVisible(true);

    // A resize, a zoom or a new range moves the points on screen, so both overlay items are
    // refreshed on any of the three signals.
    const auto refresh = [this] {
        m_names->refresh();
        m_marks->refresh();
    };
    connect(m_chart, &QChart::plotAreaChanged, this, refresh);
    connect(m_axisX, &QValueAxis::rangeChanged, this, refresh);
    connect(m_axisY, &QValueAxis::rangeChanged, this, refresh);

    int ticks = 0;
    // An empty point list gives the ranges of an empty chart, with the tick count returned through
    // the pointer.
    const GraphRanges full = ConcentrationGraph::fullRanges({}, &ticks);
    setFullRanges(full, ticks);
    // The view is not visible yet inside its constructor, so the ranges stay pending until the
    // first show.
    applyFullRanges();
}

QLineSeries *TResultChart::addSeries(const QString &title, quint32 bgr, Qt::PenStyle style)
{
    auto *series = new QLineSeries;
    series->setName(title);
    QPen pen(bgrColor(bgr), LineWidth, style);
    series->setPen(pen);
    series->setPointsVisible(false);
    m_chart->addSeries(series);
    series->attachAxis(m_axisX);
    series->attachAxis(m_axisY);
    // The legend writes each title in its series' colour.
    for (QLegendMarker *marker : m_chart->legend()->markers(series))
        marker->setLabelBrush(QBrush(bgrColor(bgr)));
    return series;
}

QString TResultChart::ConcTitle(int AConcNumber)
{
    return ConcentrationGraph::concTitle(AConcNumber);
}

void TResultChart::SetConcNumber(int AConcNumber)
{
    // An empty title leaves the previous axis title in place.
    const QString title = ConcTitle(AConcNumber);
    if (!title.isEmpty())
        m_axisY->setTitleText(title);
}

QBrush TResultChart::NormalBackground() const
{
    // Left to right, in the chart's own bounds whatever its size.
    return ConcentrationGraph::windowBackground();
}

void TResultChart::Clear()
{
    // Clearing the valid flag makes the next FillComponentArray redraw even rows equal to the last
    // ones.
    m_drawnValid = false;
    setAnimated(false);
    for (QLineSeries *series : {m_series1, m_series2, m_series4, m_series3, m_series5})
        series->clear();
    m_names->setNames({});
    m_marks->setVisible(false);
}

void TResultChart::FillComponentArray(const std::vector<InDBRow> &ARows, int AConcNumber)
{
    std::vector<DrawnRow> drawn;
    drawn.reserve(ARows.size());
    for (const InDBRow &row : ARows)
        drawn.push_back({row.Min, row.Conc, row.averageValue(), row.Max, row.GostName});
    // The same rows with the same concentration number return here without touching the series,
    // the ranges or the zoom.
    if (m_drawnValid && AConcNumber == m_drawnConc && drawn == m_drawn)
        return;

    // Clear resets m_drawnValid, so the snapshot and its flag are set again after it.
    SetConcNumber(AConcNumber);
    Clear();
    m_drawn = std::move(drawn);
    m_drawnConc = AConcNumber;
    m_drawnValid = true;

    // The ranges and numbered lines the reports' graph of these rows has.
    std::vector<GraphPoint> points;
    points.reserve(m_drawn.size());
    for (const DrawnRow &row : m_drawn)
        points.push_back({row.min, row.conc, row.average, row.max, row.name});
    int ticks = 0;
    const GraphRanges full = ConcentrationGraph::fullRanges(points, &ticks);
    // The series were already emptied by Clear. The full ranges are still stored, and they are
    // applied only when not zoomed.
    if (ARows.empty()) {
        setFullRanges(full, ticks);
        if (!m_zoomed)
            applyFullRanges();
        return;
    }

    QList<QPointF> mins, concs, averages, maxes, base;
    QStringList names;
    for (std::size_t i = 0; i < ARows.size(); ++i) {
        const InDBRow &row = ARows[i];
        // Row i is drawn at x = i, so three rows sit at 0, 1 and 2.
        const double x = double(i);
        mins << QPointF(x, row.Min);
        maxes << QPointF(x, row.Max);
        averages << QPointF(x, row.averageValue());
        concs << QPointF(x, row.Conc);
        base << QPointF(x, 0);
        names << row.GostName;
    }
    m_series1->replace(mins);
    m_series2->replace(concs);
    m_series4->replace(averages);
    m_series3->replace(maxes);
    m_series5->replace(base);
    m_names->setNames(names);
    // A line through one point draws nothing: a grade with one demand shows
    // its values as marks, whole even on the plot's edge.
    m_marks->setVisible(ARows.size() == 1);
    m_marks->refresh();

    // While zoomed, the new full ranges are only stored for UndoZoom and the current view stays as
    // it is.
    setFullRanges(full, ticks);
    if (!m_zoomed)
        applyFullRanges();
}

void TResultChart::SetGradeName(const QString &AName)
{
    // An empty name clears the title rather than showing the prefix alone. GradeTitle returns the
    // prefixed text.
    m_chart->setTitle(AName.isEmpty() ? QString() : QStringLiteral("Сорт: ") + AName);
}

QString TResultChart::GradeTitle() const
{
    return m_chart->title();
}

void TResultChart::FillComponentArray(InDBTable &AInDB, int AConcNumber)
{
    FillComponentArray(AInDB.rows(), AConcNumber);
    // Selects the table's last row after drawing, which gives -1 for an empty table.
    AInDB.setCurrentIndex(AInDB.count() - 1);
}

QStringList TResultChart::ComponentNames() const
{
    return m_names->names();
}

void TResultChart::setFullRanges(const GraphRanges &ranges, int ticks)
{
    m_full = ranges;
    m_fullTicks = ticks;
}

void TResultChart::applyFullRanges()
{
    // Setting an axis range lays the axis out again (its labels are text
    // documents), which costs more than the comparison the chart shows: a
    // chart out of sight takes its ranges when it is shown or asked for them.
    if (!isVisible()) {
        m_rangesPending = true;
        return;
    }
    setFullRangesNow();
}

void TResultChart::takePendingRanges()
{
    // Anything that reads the axes or zooms calls this first, so it sees the full ranges rather
    // than stale ones.
    if (m_rangesPending)
        setFullRangesNow();
}

void TResultChart::setFullRangesNow()
{
    m_rangesPending = false;
    m_axisX->setRange(m_full.xMin, m_full.xMax);
    // From 0 to a round value at or above the largest one, in round steps.
    m_axisY->setRange(m_full.yMin, m_full.yMax);
    // The tick count comes with the ranges, so the Y grid follows their round steps.
    m_axisY->setTickCount(m_fullTicks);
}

std::optional<GraphRanges> TResultChart::ZoomedView()
{
    // An empty result means the full view is shown. Otherwise the current axis ranges are
    // returned.
    if (!m_zoomed)
        return std::nullopt;
    takePendingRanges();
    return GraphRanges{m_axisX->min(), m_axisX->max(), m_axisY->min(), m_axisY->max()};
}

void TResultChart::UndoZoom()
{
    m_zoomed = false;
    // Restores the stored full ranges, or leaves them pending while hidden.
    applyFullRanges();
}

void TResultChart::ZoomTo(const QRectF &ARect)
{
    // A rectangle thinner than 3 pixels either way, such as a 2 x 40 drag, is ignored.
    if (ARect.width() < MinZoomSide || ARect.height() < MinZoomSide)
        return;
    takePendingRanges();
    m_chart->zoomIn(ARect);
    m_zoomed = true;
}

QRectF TResultChart::ZoomRectangle(const QPointF &AFrom, const QPointF &ATo,
                                   const QRectF &APlotArea)
{
    // normalized turns a drag up or to the left into a positive size, and the intersection clips
    // it to the plot. For example, dragging from (100, 50) to (40, 20) gives the rectangle at (40,
    // 20) of 60 x 30.
    return QRectF(AFrom, ATo).normalized().intersected(APlotArea);
}

void TResultChart::setAnimated(bool animated)
{
    const QChart::AnimationOptions options =
        animated ? QChart::SeriesAnimations : QChart::NoAnimation;
    // The options are set only when they change.
    if (m_chart->animationOptions() != options)
        m_chart->setAnimationOptions(options);
}

void TResultChart::layoutChart()
{
    // Processes the pending layout request and activates the layout now, so the chart's geometry
    // matches its new size before it is painted.
    QCoreApplication::sendPostedEvents(m_chart, QEvent::LayoutRequest);
    if (QGraphicsLayout *layout = m_chart->layout())
        layout->activate();
}

QImage TResultChart::renderImage(const QSize &ASize)
{
    // An empty size returns the white image without touching the chart.
    QImage image(ASize, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (ASize.isEmpty())
        return image;

    // Animation is switched off so the image shows the final ranges, not a frame of a zoom.
    setAnimated(false);
    takePendingRanges();
    // The on-screen size and background are saved here and restored below, with a second layout
    // pass at the old size.
    const QSizeF screenSize = m_chart->size();
    const QBrush screenBackground = m_chart->backgroundBrush();
    m_chart->setBackgroundBrush(Qt::white);
    m_chart->resize(ASize);
    layoutChart();
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Renders the chart's scene area at its scene position, sized ASize, onto the whole image.
        scene()->render(&painter, QRectF(QPointF(0, 0), ASize),
                        QRectF(m_chart->scenePos(), QSizeF(ASize)));
    }
    m_chart->setBackgroundBrush(screenBackground);
    m_chart->resize(screenSize);
    layoutChart();
    return image;
}

QValueAxis *TResultChart::AxisX()
{
    // The axis is returned with any pending ranges applied.
    takePendingRanges();
    return m_axisX;
}

QValueAxis *TResultChart::AxisY()
{
    takePendingRanges();
    return m_axisY;
}

void TResultChart::showEvent(QShowEvent *event)
{
    // Pending ranges are applied before the first paint after the view becomes visible.
    takePendingRanges();
    QChartView::showEvent(event);
}

QPointF TResultChart::toChart(const QPoint &viewportPos) const
{
    // Converts viewport to scene to chart coordinates, the coordinates plotArea uses.
    return m_chart->mapFromScene(mapToScene(viewportPos));
}

void TResultChart::mousePressEvent(QMouseEvent *event)
{
    const QPointF at = toChart(event->position().toPoint());
    // Other buttons, and presses outside the plot, get the default handling.
    if (event->button() != Qt::LeftButton || !m_chart->plotArea().contains(at)) {
        QChartView::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_dragOrigin = at;
    if (!m_rubberBand)
        m_rubberBand = new QRubberBand(QRubberBand::Rectangle, viewport());
    m_rubberBand->setGeometry(QRect(event->position().toPoint(), QSize()));
    m_rubberBand->show();
    event->accept();
}

void TResultChart::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QChartView::mouseMoveEvent(event);
        return;
    }
    const QRectF area =
        ZoomRectangle(m_dragOrigin, toChart(event->position().toPoint()), m_chart->plotArea());
    // The clipped chart rectangle is mapped through the scene to viewport pixels for the band.
    m_rubberBand->setGeometry(mapFromScene(m_chart->mapToScene(area)).boundingRect());
    event->accept();
}

void TResultChart::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing another button during a drag is passed on and leaves the drag going.
    if (!m_dragging || event->button() != Qt::LeftButton) {
        QChartView::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    m_rubberBand->hide();
    const QRectF area =
        ZoomRectangle(m_dragOrigin, toChart(event->position().toPoint()), m_chart->plotArea());
    // Animation is switched on only when the zoom will actually happen, using the same threshold
    // as ZoomTo.
    if (area.width() >= MinZoomSide && area.height() >= MinZoomSide) {
        setAnimated(true);
        ZoomTo(area);
    }
    event->accept();
}

void TResultChart::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QChartView::mouseDoubleClickEvent(event);
        return;
    }
    // A left double-click anywhere in the view returns to the full ranges with animation.
    setAnimated(true);
    UndoZoom();
    event->accept();
}
