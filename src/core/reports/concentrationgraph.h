#pragma once

#include <QBrush>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

class QPainter;
struct InDBRow;

// One point of the concentration graph: a row of a grade's comparison.
struct GraphPoint {
    double min = 0;
    double conc = 0; // the measured value
    double average = 0;
    double max = 0;
    QString name; // the row's standard name, written upright along the base line

    bool operator==(const GraphPoint &) const = default;
};

// The part of the plane the plot shows: x from left to right, y from bottom
// to top.
struct GraphRanges {
    double xMin = 0;
    double xMax = 1;
    double yMin = 0;
    double yMax = 1;

    bool operator==(const GraphRanges &) const = default;
};

// What the concentration graph shows: the points (x = their index from 0),
// the concentration source that titles the vertical axis, and, when the user
// zoomed the window's chart, the ranges shown.
struct GraphData {
    std::vector<GraphPoint> points;
    int concNumber = 1;
    std::optional<GraphRanges> view;

    static GraphData fromRows(const std::vector<InDBRow> &rows, int concNumber);
    bool operator==(const GraphData &) const = default;
};

// The concentration graph drawn with QPainter, as the window's chart shows it:
// the lines "Мин." (blue), "Смесь" (black) and "Макс." (red), 2 wide (a single
// point as a mark), with their legend on top; the names of the rows upright along the base line in
// a bold serif face; the bottom axis "Компоненты" with a grid line through every point and no
// numbers; the concentration axis from 0 to a round value with numbers in the decimal comma.
// "Сред." is kept in the data but not drawn.
namespace ConcentrationGraph {

constexpr int ReportWidth = 850;
constexpr int ReportHeight = 690;

// Title of the concentration axis for a concentration source 1-4; empty for
// any other number.
QString concTitle(int concNumber);

// The ranges that show every point: the points span 2 % to 98 % of the
// width; the concentration axis runs from 0 to a round value at or above the
// largest minimum, maximum or measured value (1 without data). tickCount
// gets the number of numbered lines of the concentration axis.
GraphRanges fullRanges(const std::vector<GraphPoint> &points, int *tickCount = nullptr);

// The background the chart shows in the window: left to right from white to
// light grey, in whatever rectangle it fills.
QBrush windowBackground();

// The plot area of a graph drawn into bounds: inside the axes, below the
// legend.
QRectF plotArea(const QRectF &bounds, const GraphData &data);

// Draws the graph into bounds on the given background.
void draw(QPainter &painter, const QRectF &bounds, const GraphData &data,
          const QBrush &background = QBrush(Qt::white));

// The graph on white in a new picture of the given size.
QImage render(const GraphData &data, QSize size = QSize(ReportWidth, ReportHeight));

// The picture of the result and comparison reports: the graph at 850 x 690 on
// white, turned a quarter turn clockwise into 690 x 850, 24 bits per pixel.
QImage reportPicture(const GraphData &data);

} // namespace ConcentrationGraph
