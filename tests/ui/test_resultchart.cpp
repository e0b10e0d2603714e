// The comparison chart: its series and axes, filling from InDB rows, the zoom by
// dragging in every direction and its undo, the off-screen picture for the
// reports, and its agreement with the reports' graph drawn with QPainter.
#include "bgrcolor.h"
#include "concentrationgraph.h"
#include "identtables.h"
#include "pointmarksitem.h"
#include "tcomponentnamesitem.h"
#include "tresultchart.h"

#include <QApplication>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QTest>
#include <QValueAxis>

namespace {

// Builds a plain component row whose Name and GostName are the same and whose Average is the
// midpoint of its limits; for example, min 0.5 and max 2.0 give 1.25, the first value fillFromRows
// expects in Series4.
InDBRow componentRow(const QString &name, double conc, double min, double max)
{
    InDBRow row;
    row.Name = name;
    row.GostName = name;
    row.Conc = conc;
    row.Min = min;
    row.Max = max;
    row.Average = (min + max) / 2;
    return row;
}

// Builds a ratio row named "d/s" with Divide set and both components kept in Comp1 and Comp2,
// reusing componentRow for the name and the limits.
InDBRow ratioRow(const QString &d, const QString &s, double conc, double min, double max)
{
    InDBRow row = componentRow(d + QLatin1Char('/') + s, conc, min, max);
    row.Divide = true;
    row.Comp1 = d;
    row.Comp2 = s;
    // Clears the midpoint that componentRow set, so the ratio carries no average; the chart then
    // draws it as 0, the last value of Series4 in fillFromRows.
    row.Average.reset();
    return row;
}

// Five rows in x order 0 to 4: four components, one of them measured at 0 below its minimum of 1,
// and one ratio. The largest value anywhere is 15.0, the maximum of Ксилолы, which bounds the
// expected concentration axis.
std::vector<InDBRow> sampleRows()
{
    return {componentRow(QStringLiteral("Бензол"), 1.2, 0.5, 2.0),
            componentRow(QStringLiteral("Толуол"), 7.5, 5.0, 9.0),
            componentRow(QStringLiteral("Ксилолы"), 12.8, 10.0, 15.0),
            componentRow(QStringLiteral("Этилбензол"), 0.0, 1.0, 3.0),
            ratioRow(QStringLiteral("Толуол"), QStringLiteral("Бензол"), 6.25, 4.0, 8.0)};
}

// Collects the y of every point in series order, so a comparison checks the order as well as the
// values.
QList<double> yValues(const QLineSeries *series)
{
    QList<double> values;
    for (const QPointF &point : series->points())
        values << point.y();
    return values;
}

// Collects the x of every point in series order; after a fill these are the row indexes.
QList<double> xValues(const QLineSeries *series)
{
    QList<double> values;
    for (const QPointF &point : series->points())
        values << point.x();
    return values;
}

// True only when the legend holds a marker for the series and the first marker is visible; a
// series with no marker at all counts as not shown.
bool legendShows(QChart *chart, QAbstractSeries *series)
{
    const QList<QLegendMarker *> markers = chart->legend()->markers(series);
    return !markers.isEmpty() && markers.first()->isVisible();
}

// Pixels of a colour (within a tolerance) in a region of a picture.
int countPixels(const QImage &image, const QColor &colour, const QRect &region, int tolerance = 40)
{
    int count = 0;
    // The region is clipped to the picture first, so a rectangle reaching past its edges never
    // reads outside it.
    const QRect area = region.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel is compared on its own; with the default tolerance of 40, a pixel of
            // (30, 10, 240) still counts as blue (0, 0, 255).
            if (qAbs(c.red() - colour.red()) <= tolerance
                && qAbs(c.green() - colour.green()) <= tolerance
                && qAbs(c.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

// Walks one-pixel-wide columns from the region's right edge leftwards with a tolerance of 30 and
// returns the first column holding the colour, or -1 if none does.
int rightmostPixel(const QImage &image, const QColor &colour, const QRect &region)
{
    for (int x = region.right(); x >= region.left(); --x) {
        if (countPixels(image, colour, QRect(x, region.top(), 1, region.height()), 30) > 0)
            return x;
    }
    return -1;
}

// Builds a mouse event at a viewport position, also giving its global position, and delivers it at
// once with sendEvent, so each step of a drag is handled before the next is sent.
void sendMouse(QWidget *target, QEvent::Type type, const QPoint &pos,
               Qt::MouseButton button = Qt::LeftButton)
{
    // A release reports no buttons held; a press, move or double click reports the button as held,
    // as during a drag.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    // A move names no button as its cause but still holds the button; this is how a drag with the
    // left button is reported.
    QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A snapshot of both axes' bounds, taken so zoomed and full views can be compared later.
struct Ranges {
    double xMin, xMax, yMin, yMax;
};

// Reads the four bounds from the chart's axes at the moment of the call.
Ranges rangesOf(TResultChart &chart)
{
    return {chart.AxisX()->min(), chart.AxisX()->max(), chart.AxisY()->min(), chart.AxisY()->max()};
}

void compareRanges(const Ranges &actual, const Ranges &expected)
{
    // The tolerance grows with the size of the values; for example, an expected yMax of 16 and
    // xMax of 4.08 give 1e-6 × 21.08, about 2.1e-5. Each failure message prints the actual bound.
    const double tolerance = 1e-6 * (1 + qAbs(expected.yMax) + qAbs(expected.xMax));
    QVERIFY2(qAbs(actual.xMin - expected.xMin) < tolerance,
             qPrintable(QString::number(actual.xMin)));
    QVERIFY2(qAbs(actual.xMax - expected.xMax) < tolerance,
             qPrintable(QString::number(actual.xMax)));
    QVERIFY2(qAbs(actual.yMin - expected.yMin) < tolerance,
             qPrintable(QString::number(actual.yMin)));
    QVERIFY2(qAbs(actual.yMax - expected.yMax) < tolerance,
             qPrintable(QString::number(actual.yMax)));
}

} // namespace

// Each slot builds its own TResultChart, so no state passes from one test to the next.
class TestResultChart : public QObject
{
    Q_OBJECT

private slots:
    void seriesLook();
    void fillFromRows();
    void fillWithNoRowsEmptiesTheChart();
    void fillFromTableWalksToItsEnd();
    void axisTitle_data();
    void axisTitle();
    void zoomByDragInEveryDirection_data();
    void zoomByDragInEveryDirection();
    void clickOrDragOutsidePlotDoesNotZoom();
    void zoomStaysWhenRefilled();
    void renderedPicture();
    void renderLaysOutForPictureSize();
    void renderedPictureShowsNames();
    void renderedPictureOfEmptyChart();
    void reportGraphMatchesTheChart_data();
    void reportGraphMatchesTheChart();
    void namesUnderThePlotAndWholeMarks();
    void zoomedViewForTheReports();
};

void TestResultChart::seriesLook()
{
    TResultChart view;
    view.show(); // the legend lays its markers out once shown
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QChart *chart = view.chart();
    const QList<QAbstractSeries *> series = chart->series();
    // Five series: minimum, measured mixture, average, maximum and the untitled fifth one.
    QCOMPARE(series.size(), 5);

    // Drawing and legend order with titles, colours (0xBBGGRR in the look),
    // widths and line styles.
    struct Expected {
        QLineSeries *series;
        QString title;
        QColor colour;
        Qt::PenStyle style;
        bool drawn;
        bool inLegend;
    };
    // Listed in the chart's own series order, which puts Series4 before Series3; entry i is
    // compared with series.at(i). The fifth series has no pen and no title, so it is drawn but
    // does not appear in the legend.
    const QList<Expected> expected = {
        {view.Series1(), QStringLiteral("Мин."), QColor(0, 0, 255), Qt::SolidLine, true, true},
        {view.Series2(), QStringLiteral("Смесь"), QColor(0, 0, 0), Qt::SolidLine, true, true},
        {view.Series4(), QStringLiteral("Сред."), QColor(128, 128, 0), Qt::DashDotDotLine, false,
         false},
        {view.Series3(), QStringLiteral("Макс."), QColor(255, 0, 0), Qt::SolidLine, true, true},
        {view.Series5(), QString(), QColor(0, 0, 0), Qt::NoPen, true, false},
    };
    for (int i = 0; i < expected.size(); ++i) {
        const Expected &e = expected.at(i);
        QCOMPARE(series.at(i), e.series);
        QCOMPARE(e.series->name(), e.title);
        QCOMPARE(e.series->pen().style(), e.style);
        // Colour, width and hidden points are checked only for series with a pen; for the pen-less
        // fifth series these say nothing.
        if (e.style != Qt::NoPen) {
            QCOMPARE(e.series->color(), e.colour);
            QCOMPARE(e.series->pen().width(), 2);
            QVERIFY(!e.series->pointsVisible());
        }
        // The average series exists and is titled but is not drawn and does not appear in the
        // legend.
        QCOMPARE(e.series->isVisible(), e.drawn);
        QCOMPARE(legendShows(chart, e.series), e.inLegend);
        if (e.inLegend) {
            // Each legend label is coloured like its line.
            QCOMPARE(chart->legend()->markers(e.series).first()->labelBrush().color(), e.colour);
        }
    }
    // Reading 0x008080 as 0xBBGGRR gives blue 0x00, green 0x80 and red 0x80, which is QColor(128,
    // 128, 0), the colour expected for the average series.
    QCOMPARE(bgrColor(0x008080), QColor(128, 128, 0));

    QCOMPARE(chart->legend()->alignment(), Qt::AlignTop);
    QVERIFY(chart->legend()->isVisible());
    QCOMPARE(view.AxisX()->titleText(), QStringLiteral("Компоненты"));
    // No numbers under the components and no title: the names stand there.
    QVERIFY(!view.AxisX()->labelsVisible());
    QVERIFY(!view.AxisX()->isTitleVisible());
    QCOMPARE(view.AxisY()->titleText(), QStringLiteral("Концентрация"));

    // Left to right, ending in 0xD8D8D8.
    const QGradient *gradient = chart->backgroundBrush().gradient();
    // gradient() is null when the background brush is not a gradient; QVERIFY ends the test there
    // instead of dereferencing it below.
    QVERIFY(gradient);
    QCOMPARE(gradient->type(), QGradient::LinearGradient);
    const auto *linear = static_cast<const QLinearGradient *>(gradient);
    // An end point to the right of the start at the same height makes the gradient horizontal.
    QVERIFY(linear->finalStop().x() > linear->start().x());
    QCOMPARE(linear->finalStop().y(), linear->start().y());
    QCOMPARE(gradient->stops().last().second, QColor(0xD8, 0xD8, 0xD8));
}

void TestResultChart::fillFromRows()
{
    TResultChart view;
    const std::vector<InDBRow> rows = sampleRows();
    // Concentration number 1 corresponds to the plain title "Концентрация" (see axisTitle_data).
    view.FillComponentArray(rows, 1);

    // Every series, the fifth included, has one point per row at that row's index.
    const QList<double> indexes = {0, 1, 2, 3, 4};
    for (QLineSeries *series :
         {view.Series1(), view.Series2(), view.Series3(), view.Series4(), view.Series5()})
        QCOMPARE(xValues(series), indexes);
    // Series1 takes each row's Min, Series2 its Conc and Series3 its Max, in row order.
    QCOMPARE(yValues(view.Series1()), (QList<double>{0.5, 5.0, 10.0, 1.0, 4.0}));
    QCOMPARE(yValues(view.Series2()), (QList<double>{1.2, 7.5, 12.8, 0.0, 6.25}));
    QCOMPARE(yValues(view.Series3()), (QList<double>{2.0, 9.0, 15.0, 3.0, 8.0}));
    // A ratio has no average: it reads as 0.
    QCOMPARE(yValues(view.Series4()), (QList<double>{1.25, 7.0, 12.5, 2.0, 0.0}));
    // The fifth series lies entirely on the zero line.
    QCOMPARE(yValues(view.Series5()), (QList<double>{0, 0, 0, 0, 0}));
    QCOMPARE(view.ComponentNames(),
             (QStringList{"Бензол", "Толуол", "Ксилолы", "Этилбензол", "Толуол/Бензол"}));

    // The concentration axis starts at 0 and reaches the largest value drawn;
    // the points span the middle 96 % of the component axis.
    QCOMPARE(view.AxisY()->min(), 0.0);
    // The top of the axis is at least 15, the largest value drawn, and below twice that value.
    QVERIFY(view.AxisY()->max() >= 15.0);
    QVERIFY(view.AxisY()->max() < 30.0);
    const double width = view.AxisX()->max() - view.AxisX()->min();
    // The margins are 2 % of the width on each side: with indexes 0 to 4, the width w satisfies 4
    // = 0.96 w, so w ≈ 4.1667, min ≈ -0.0833 and max ≈ 4.0833.
    QVERIFY(qAbs((0 - view.AxisX()->min()) / width - 0.02) < 1e-9);
    QVERIFY(qAbs((view.AxisX()->max() - 4) / width - 0.02) < 1e-9);

    // Lines through several points need no marks.
    QVERIFY(!view.PointMarks()->isVisible());

    // A second grade replaces every point. A grade with one demand has lines
    // of one point, which draw nothing: its values are marked.
    view.FillComponentArray(std::vector<InDBRow>{componentRow("Метан", 50, 40, 60)}, 1);
    // The one-row fill leaves one point, not the earlier five plus one.
    QCOMPARE(view.Series2()->count(), 1);
    QCOMPARE(view.ComponentNames(), QStringList{"Метан"});
    // With a single index 0, the component axis still spans values on both sides of it.
    QVERIFY(view.AxisX()->min() < 0 && view.AxisX()->max() > 0);
    QVERIFY(view.PointMarks()->isVisible());

    // A change in the measured value alone is drawn; so are the same rows
    // once the chart was emptied.
    view.FillComponentArray(std::vector<InDBRow>{componentRow("Метан", 55, 40, 60)}, 1);
    // Only Conc changed from 50 to 55, yet the new value is drawn.
    QCOMPARE(yValues(view.Series2()), QList<double>{55});
    // After Clear, refilling with the same rows as before still draws them again.
    view.Clear();
    view.FillComponentArray(std::vector<InDBRow>{componentRow("Метан", 55, 40, 60)}, 1);
    QCOMPARE(yValues(view.Series2()), QList<double>{55});
    QCOMPARE(view.ComponentNames(), QStringList{"Метан"});
}

void TestResultChart::fillWithNoRowsEmptiesTheChart()
{
    TResultChart view;
    // A full fill first, so the test shows that an empty fill removes existing points rather than
    // only starting empty.
    view.FillComponentArray(sampleRows(), 2);
    view.FillComponentArray(std::vector<InDBRow>{}, 3);
    for (QLineSeries *series :
         {view.Series1(), view.Series2(), view.Series3(), view.Series4(), view.Series5()})
        QCOMPARE(series->count(), 0);
    QVERIFY(view.ComponentNames().isEmpty());
    // The empty fill still applies its concentration number 3 to the axis title.
    QCOMPARE(view.AxisY()->titleText(), QStringLiteral("Концентрация 3"));
}

void TestResultChart::fillFromTableWalksToItsEnd()
{
    InDBTable table;
    // The table's cursor starts on the first row.
    table.assign(sampleRows());
    QCOMPARE(table.currentIndex(), 0);
    TResultChart view;
    // Filling from a table reads all five rows and leaves the cursor on the last index, 4, not
    // past it.
    view.FillComponentArray(table, 1);
    QCOMPARE(view.Series2()->count(), 5);
    QCOMPARE(table.currentIndex(), 4);
}

void TestResultChart::axisTitle_data()
{
    QTest::addColumn<int>("concNumber");
    QTest::addColumn<QString>("title");

    // Numbers 1 to 4 each have their own title; 4 is the calculator.
    QTest::newRow("1") << 1 << "Концентрация";
    QTest::newRow("2") << 2 << "Концентрация 2";
    QTest::newRow("3") << 3 << "Концентрация 3";
    QTest::newRow("calculator") << 4 << "Концентрация - калькулятор";
    // Any other number leaves the title of the last valid source.
    QTest::newRow("0") << 0 << "Концентрация 2";
    QTest::newRow("5") << 5 << "Концентрация 2";
    QTest::newRow("negative") << -1 << "Концентрация 2";
}

void TestResultChart::axisTitle()
{
    QFETCH(int, concNumber);
    QFETCH(QString, title);

    TResultChart view;
    // Sets the baseline title "Концентрация 2" before the number under test is applied.
    view.FillComponentArray(sampleRows(), 2);
    view.FillComponentArray(sampleRows(), concNumber);
    QCOMPARE(view.AxisY()->titleText(), title);
    // An empty comparison sets the title too.
    TResultChart empty;
    // The same check on an empty comparison, which must change or keep the title the same way as a
    // filled one.
    empty.FillComponentArray(std::vector<InDBRow>{}, 2);
    empty.FillComponentArray(std::vector<InDBRow>{}, concNumber);
    QCOMPARE(empty.AxisY()->titleText(), title);
}

void TestResultChart::zoomByDragInEveryDirection_data()
{
    QTest::addColumn<bool>("fromRight");
    QTest::addColumn<bool>("fromBottom");

    // Each row picks the corner the drag starts from; the drag always ends at the opposite corner
    // of the same rectangle.
    QTest::newRow("down and right") << false << false;
    QTest::newRow("up and left") << true << true;
    QTest::newRow("up and right") << false << true;
    QTest::newRow("down and left") << true << false;
}

void TestResultChart::zoomByDragInEveryDirection()
{
    QFETCH(bool, fromRight);
    QFETCH(bool, fromBottom);

    TResultChart view;
    view.resize(700, 500);
    view.FillComponentArray(sampleRows(), 1);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const Ranges full = rangesOf(view);
    const QRectF plot = view.chart()->plotArea();
    // A rectangle inside the plot area, in viewport (= chart) coordinates.
    const QRect zoom(int(plot.left() + plot.width() * 0.3), int(plot.top() + plot.height() * 0.2),
                     int(plot.width() * 0.4), int(plot.height() * 0.5));
    // Screen y grows downward while values grow upward, so the bottom-left corner gives the lowest
    // values and the top-right corner the highest. Whatever the direction of the drag, these are
    // the expected axis bounds.
    const QPointF low = view.chart()->mapToValue(QPointF(zoom.left(), zoom.bottom()));
    const QPointF high = view.chart()->mapToValue(QPointF(zoom.right(), zoom.top()));

    const QPoint from(fromRight ? zoom.right() : zoom.left(),
                      fromBottom ? zoom.bottom() : zoom.top());
    const QPoint to(fromRight ? zoom.left() : zoom.right(),
                    fromBottom ? zoom.top() : zoom.bottom());
    QWidget *viewport = view.viewport();
    sendMouse(viewport, QEvent::MouseButtonPress, from);
    // A move halfway through comes before the move to the end, as in a real drag.
    sendMouse(viewport, QEvent::MouseMove, (from + to) / 2);
    sendMouse(viewport, QEvent::MouseMove, to);
    sendMouse(viewport, QEvent::MouseButtonRelease, to);

    QVERIFY(view.IsZoomed());
    // The new axes must match exactly the values under the dragged rectangle's corners.
    compareRanges(rangesOf(view), {low.x(), high.x(), low.y(), high.y()});

    // A double click shows all the data again.
    sendMouse(viewport, QEvent::MouseButtonPress, to);
    sendMouse(viewport, QEvent::MouseButtonRelease, to);
    sendMouse(viewport, QEvent::MouseButtonDblClick, to);
    sendMouse(viewport, QEvent::MouseButtonRelease, to);
    QVERIFY(!view.IsZoomed());
    // Undoing the zoom restores the ranges recorded before the drag.
    compareRanges(rangesOf(view), full);
}

void TestResultChart::clickOrDragOutsidePlotDoesNotZoom()
{
    TResultChart view;
    view.resize(700, 500);
    view.FillComponentArray(sampleRows(), 1);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const Ranges full = rangesOf(view);
    const QPoint centre = view.chart()->plotArea().center().toPoint();
    QWidget *viewport = view.viewport();

    sendMouse(viewport, QEvent::MouseButtonPress, centre);
    // A press and a release one pixel apart with no move between them is a click, not a zoom.
    sendMouse(viewport, QEvent::MouseButtonRelease, centre + QPoint(1, 1));
    QVERIFY(!view.IsZoomed());
    compareRanges(rangesOf(view), full);

    // A drag that starts on the legend, above the plot, is no zoom either.
    sendMouse(viewport, QEvent::MouseButtonPress, QPoint(centre.x(), 2));
    sendMouse(viewport, QEvent::MouseMove, centre);
    sendMouse(viewport, QEvent::MouseButtonRelease, centre);
    QVERIFY(!view.IsZoomed());
    compareRanges(rangesOf(view), full);
}

void TestResultChart::zoomStaysWhenRefilled()
{
    TResultChart view;
    view.resize(700, 500);
    view.FillComponentArray(sampleRows(), 1);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QRectF plot = view.chart()->plotArea();
    // The rectangle is in chart coordinates; shrinking it from the left and from the top keeps the
    // lower-right part of the plot.
    view.ZoomTo(plot.adjusted(plot.width() / 4, plot.height() / 4, 0, 0));
    const Ranges zoomed = rangesOf(view);

    // The next grade is drawn in the zoomed view; the undo shows all of its data.
    std::vector<InDBRow> rows = sampleRows();
    // A sixth row whose values of 30 to 50 lie far above the zoomed view.
    rows.push_back(componentRow(QStringLiteral("Нафталин"), 40, 30, 50));
    view.FillComponentArray(rows, 1);
    QVERIFY(view.IsZoomed());
    // The refill keeps the zoomed ranges rather than fitting the new data.
    compareRanges(rangesOf(view), zoomed);
    view.UndoZoom();
    // After the undo the ranges fit the refilled data: y reaches the new row's maximum of 50, and
    // x reaches beyond index 5.
    QVERIFY(view.AxisY()->max() >= 50);
    QVERIFY(view.AxisX()->max() > 5);
}

void TestResultChart::renderedPicture()
{
    TResultChart view;
    view.resize(640, 480);
    view.FillComponentArray(sampleRows(), 1);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QSizeF screenSize = view.chart()->size();

    // With no size given the picture is 850 × 690, whatever size the 640 × 480 window has.
    const QImage image = view.renderImage();
    QCOMPARE(image.size(), QSize(850, 690));
    // On white, not the window's gradient: the far right corner is white.
    QCOMPARE(image.pixelColor(849, 0), QColor(Qt::white));
    QCOMPARE(image.pixelColor(0, 689), QColor(Qt::white));
    // The lines are there: blue, black and red below the legend.
    const QRect plotRegion(0, 120, 850, 570);
    // More than 200 pixels of each line colour show that every drawn series is painted.
    QVERIFY(countPixels(image, QColor(0, 0, 255), plotRegion) > 200);
    QVERIFY(countPixels(image, QColor(255, 0, 0), plotRegion) > 200);
    QVERIFY(countPixels(image, QColor(0, 0, 0), plotRegion) > 200);
    // "Сред." is not drawn.
    QCOMPARE(countPixels(image, QColor(128, 128, 0), plotRegion, 20), 0);

    // The window's chart is as it was.
    QCOMPARE(view.chart()->size(), screenSize);
    // Rendering must leave the on-screen chart's size and gradient background unchanged.
    QVERIFY(view.chart()->backgroundBrush().gradient());
}

void TestResultChart::renderLaysOutForPictureSize()
{
    // Small in a window that is never shown: the picture is still laid out for
    // its own size, the lines reaching across it.
    TResultChart view;
    view.resize(300, 200);
    view.FillComponentArray(sampleRows(), 1);
    // The window is never shown and is far smaller than the picture, so the layout must come from
    // the picture's size.
    const QImage image = view.renderImage(QSize(850, 690));
    const QRect plotRegion(0, 120, 850, 570);
    // The red maximum line reaches beyond x = 700 of 850, so the plot spans the picture rather
    // than the 300-pixel window.
    QVERIFY(rightmostPixel(image, QColor(255, 0, 0), plotRegion) > 700);
    // Red also appears in the lower 290 rows, so the line also spans the picture's height.
    QVERIFY(countPixels(image, QColor(255, 0, 0), QRect(0, 400, 850, 290)) > 0);

    // Twice in a row gives the same picture.
    QCOMPARE(view.renderImage(QSize(850, 690)), image);
}

void TestResultChart::renderedPictureShowsNames()
{
    TResultChart named;
    named.FillComponentArray(sampleRows(), 1);
    std::vector<InDBRow> unnamedRows = sampleRows();
    // Clearing only GostName leaves the names as the only difference between the two pictures.
    for (InDBRow &row : unnamedRows)
        row.GostName.clear();
    TResultChart unnamed;
    unnamed.FillComponentArray(unnamedRows, 1);

    const QImage withNames = named.renderImage();
    const QImage withoutNames = unnamed.renderImage();
    // The same size is needed before the two pictures are compared pixel by pixel.
    QCOMPARE(withNames.size(), withoutNames.size());
    // The names stand above the base line, in the lower part of the plot.
    int differing = 0;
    int lowest = 0;
    for (int y = 0; y < withNames.height(); ++y) {
        for (int x = 0; x < withNames.width(); ++x) {
            if (withNames.pixel(x, y) != withoutNames.pixel(x, y)) {
                ++differing;
                lowest = std::max(lowest, y);
            }
        }
    }
    // More than 300 differing pixels, the lowest of them below y = 450 of 690, place the names in
    // the lower part of the picture.
    QVERIFY(differing > 300);
    QVERIFY(lowest > 450);
}

void TestResultChart::renderedPictureOfEmptyChart()
{
    TResultChart view;
    // An empty comparison with number 4, which has the calculator title.
    view.FillComponentArray(std::vector<InDBRow>{}, 4);
    const QImage image = view.renderImage();
    QCOMPARE(image.size(), QSize(850, 690));
    // Axes and titles only: some dark pixels, none of the line colours.
    QVERIFY(countPixels(image, QColor(0, 0, 0), image.rect(), 100) > 100);
    // No red pixel appears in the plot region, so no line is drawn.
    QCOMPARE(countPixels(image, QColor(255, 0, 0), QRect(0, 120, 850, 570), 30), 0);
}

void TestResultChart::reportGraphMatchesTheChart_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("concNumber");

    // Five, one and no rows, each with a different concentration number, so the titles are
    // compared too.
    QTest::newRow("five rows") << 5 << 1;
    QTest::newRow("one row") << 1 << 2;
    QTest::newRow("none") << 0 << 4;
}

void TestResultChart::reportGraphMatchesTheChart()
{
    // The reports draw the graph with QPainter, not with this chart: laid out
    // for the report's size, both have the same ranges, numbered lines and,
    // within a few pixels, the same plot area.
    QFETCH(int, rows);
    QFETCH(int, concNumber);
    std::vector<InDBRow> data = sampleRows();
    // Keeps only the first rows rows of the sample.
    data.resize(std::size_t(rows));
    TResultChart view;
    view.resize(850, 690);
    view.FillComponentArray(data, concNumber);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The chart is set to the report's size, and its pending layout request is processed, so
    // plotArea reflects 850 × 690 before it is compared.
    view.chart()->resize(850, 690);
    QCoreApplication::sendPostedEvents(view.chart(), QEvent::LayoutRequest);

    const GraphData graph = GraphData::fromRows(data, concNumber);
    int ticks = 0;
    // fullRanges returns the report's ranges and writes the number of ticks on the concentration
    // axis into ticks.
    const GraphRanges ranges = ConcentrationGraph::fullRanges(graph.points, &ticks);
    QCOMPARE(view.AxisX()->min(), ranges.xMin);
    QCOMPARE(view.AxisX()->max(), ranges.xMax);
    QCOMPARE(view.AxisY()->min(), ranges.yMin);
    QCOMPARE(view.AxisY()->max(), ranges.yMax);
    QCOMPARE(view.AxisY()->tickCount(), ticks);
    QCOMPARE(view.AxisY()->titleText(), ConcentrationGraph::concTitle(concNumber));

    const QRectF chartPlot = view.chart()->plotArea();
    const QRectF graphPlot = ConcentrationGraph::plotArea(QRectF(0, 0, 850, 690), graph);
    // Left, top and bottom may differ by at most 2 pixels, the right edge by at most 6.
    QVERIFY2(std::abs(chartPlot.left() - graphPlot.left()) <= 2
                 && std::abs(chartPlot.top() - graphPlot.top()) <= 2
                 && std::abs(chartPlot.bottom() - graphPlot.bottom()) <= 2
                 && std::abs(chartPlot.right() - graphPlot.right()) <= 6,
             qPrintable(QStringLiteral("chart %1,%2 %3x%4, graph %5,%6 %7x%8")
                            .arg(chartPlot.left())
                            .arg(chartPlot.top())
                            .arg(chartPlot.width())
                            .arg(chartPlot.height())
                            .arg(graphPlot.left())
                            .arg(graphPlot.top())
                            .arg(graphPlot.width())
                            .arg(graphPlot.height())));
}

// The names stand under the plot, where lines and marks do not reach; a single
// point's marks are whole even where a value lies on the base line.
void TestResultChart::namesUnderThePlotAndWholeMarks()
{
    TResultChart view;
    view.resize(880, 560);
    std::vector<InDBRow> rows = sampleRows();
    // A name long enough to need shortening.
    rows[1].GostName = QStringLiteral("Ароматические углеводороды суммарно, объёмная доля");
    view.FillComponentArray(rows, 1);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The layout is processed so that plotArea and the name rectangles reflect the shown size.
    QCoreApplication::sendPostedEvents(view.chart(), QEvent::LayoutRequest);
    const QRectF plot = view.chart()->plotArea();
    const QRectF chart(QPointF(0, 0), view.chart()->size());
    for (int i = 0; i < int(rows.size()); ++i) {
        const QRectF name = view.NamesItem()->nameRect(i);
        QVERIFY2(!name.isEmpty(), qPrintable(rows[i].GostName));
        // Each name's rectangle is not empty, starts at or below the bottom of the plot and lies
        // inside the chart.
        QVERIFY2(name.top() >= plot.bottom() && chart.contains(name), qPrintable(rows[i].GostName));
    }
    // The long name is shortened to a third of the chart's height.
    QVERIFY(view.NamesItem()->shownName(1).endsWith(QChar(0x2026)));
    // One pixel of slack for rounding; the plot itself must remain taller than that third.
    QVERIFY(view.NamesItem()->nameRect(1).height() <= chart.height() / 3 + 1);
    QVERIFY(plot.height() > chart.height() / 3);

    // One demand whose minimum is 0: its blue mark lies on the base line and
    // is painted whole, half of it under the plot.
    view.FillComponentArray(std::vector<InDBRow>{componentRow("Бензол", 0.9, 0, 1)}, 1);
    QCoreApplication::sendPostedEvents(view.chart(), QEvent::LayoutRequest);
    // The rectangle of the mark for Series1, the minimum, which is 0 here.
    const QRectF mark = view.PointMarks()->markRect(view.Series1());
    QVERIFY(!mark.isEmpty());
    QVERIFY(mark.bottom() > view.chart()->plotArea().bottom());
    // The viewport is grabbed as it is shown on screen; the sample point, 1.5 pixels above the
    // mark's bottom edge, lies under the plot and is mapped from chart to scene to viewport
    // coordinates.
    const QImage shown = view.viewport()->grab().toImage();
    const QPoint below = view.mapFromScene(
        view.chart()->mapToScene(QPointF(mark.center().x(), mark.bottom() - 1.5)));
    const QColor colour = shown.pixelColor(below);
    // A bluish pixel there shows that the part of the mark under the plot is painted.
    QVERIFY2(colour.blue() > 200 && colour.red() < 80, qPrintable(colour.name()));
}

void TestResultChart::zoomedViewForTheReports()
{
    TResultChart view;
    view.resize(640, 480);
    view.FillComponentArray(sampleRows(), 1);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Without a zoom there is no zoomed view to pass to the reports.
    QVERIFY(!view.ZoomedView());
    const QRectF plot = view.chart()->plotArea();
    view.ZoomTo(plot.adjusted(plot.width() / 4, plot.height() / 4, 0, 0));
    const std::optional<GraphRanges> zoomed = view.ZoomedView();
    QVERIFY(zoomed);
    // The zoomed view holds the axes' current bounds.
    QCOMPARE(zoomed->xMin, view.AxisX()->min());
    QCOMPARE(zoomed->yMax, view.AxisY()->max());
    // The full x range is about -0.083 to 4.083; cutting the left quarter of the plot moves its
    // start to about 0.96, well above 0.5.
    QVERIFY(zoomed->xMin > 0.5);
    view.UndoZoom();
    // Undoing the zoom clears the view again.
    QVERIFY(!view.ZoomedView());
}

// QTEST_MAIN creates the application object, here a QApplication because widgets are tested, and
// runs every private slot.
QTEST_MAIN(TestResultChart)
#include "test_resultchart.moc"
