#include "concentrationgraph.h"

#include "identtables.h"
#include "rotatebitmap.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace ConcentrationGraph {

namespace {

// Colours as the window's chart has them.
const QColor Blue(0, 0, 255);
const QColor Black(0, 0, 0);
const QColor Red(255, 0, 0);
const QColor BackgroundEnd(0xD8, 0xD8, 0xD8);
const QColor AxisLine(0xD6, 0xD6, 0xD6);
const QColor GridLine(0xE2, 0xE2, 0xE2);
const QColor AxisText(0x40, 0x40, 0x44);

constexpr double LineWidth = 2;
// The marks of a line that has a single point.
constexpr double PointMarkSize = 9;
// The points span 2 % to 98 % of the plot width.
constexpr double AxisMargin = 0.02;
// Numbered lines of the concentration axis before they are made round.
constexpr int DefaultTicks = 5;

// Layout, in pixels.
constexpr double Margin = 20;
constexpr double LegendHeight = 40;
constexpr double TickLength = 5;
constexpr double LabelPadding = 3; // numbers to the left of their ticks
constexpr double TitlePadding = 6;
constexpr double MarkerSide = 7;
constexpr double MarkerGap = 5;
constexpr double LegendItemGap = 10;
// The component names stand under the plot: gap between the base line and
// the end of a name, the least room kept for them, and what the chart keeps
// under its plot for the component axis, which shows neither numbers nor a
// title there.
constexpr double NameGap = 6;
constexpr double LeastNameRoom = 40;
constexpr double AxisBelow = 8;

struct Series {
    QString title;
    QColor color;
    double GraphPoint::*value;
};

// Drawing and legend order; "Сред." is not drawn.
const Series DrawnSeries[] = {
    {QStringLiteral("Мин."), Blue, &GraphPoint::min},
    {QStringLiteral("Смесь"), Black, &GraphPoint::conc},
    {QStringLiteral("Макс."), Red, &GraphPoint::max},
};

QFont labelFont()
{
    QFont font;
    font.setPixelSize(12);
    return font;
}

QFont titleFont()
{
    QFont font = labelFont();
    font.setBold(true);
    return font;
}

QFont nameFont()
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(12);
    font.setBold(true);
    return font;
}

// The longest a written name may be: a third of the picture's height; a
// longer one is shortened with "…".
double longestName(const QRectF &bounds)
{
    return std::max(LeastNameRoom, bounds.height() / 3);
}

// The room the names take under the plot.
double nameRoom(const QRectF &bounds, const GraphData &data)
{
    const QFontMetricsF metrics(nameFont());
    double longest = 0;
    for (const GraphPoint &point : data.points)
        longest = std::max(longest, metrics.horizontalAdvance(point.name));
    return std::ceil(std::min(longest, longestName(bounds)) + NameGap);
}

// A round number of the form 1, 2 or 5 times a power of ten: at or above x
// when rounding up, else the nearest.
double niceNumber(double x, bool ceiling)
{
    const double z = std::pow(10.0, std::floor(std::log10(x)));
    double q = x / z;
    if (ceiling)
        q = q <= 1 ? 1 : q <= 2 ? 2 : q <= 5 ? 5 : 10;
    else
        q = q < 1.5 ? 1 : q < 3 ? 2 : q < 7 ? 5 : 10;
    return q * z;
}

// Numbers with the decimal comma and no group separator, whatever the process
// locale.
QString axisNumber(double value, int decimals)
{
    static const QLocale numbers = [] {
        QLocale locale(QLocale::Russian, QLocale::Russia);
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale;
    }();
    if (std::abs(value) < 0.5 * std::pow(10.0, -decimals))
        value = 0; // no "-0,0"
    return numbers.toString(value, 'f', decimals);
}

// Decimals for numbers step apart: one more than the step's first digit needs.
int decimalsFor(double step)
{
    if (!(step > 0))
        return 1;
    return std::max(int(-std::floor(std::log10(step))), 0) + 1;
}

struct Layout {
    GraphRanges ranges;
    int ticks = DefaultTicks;
    QRectF legend;
    QRectF plot;
    QStringList yLabels;
};

Layout layOut(const QRectF &bounds, const GraphData &data)
{
    Layout layout;
    int fullTicks = DefaultTicks;
    const GraphRanges full = fullRanges(data.points, &fullTicks);
    layout.ranges = data.view.value_or(full);
    // A zoom keeps the number of numbered lines.
    layout.ticks = std::max(2, fullTicks);

    const double ySpan = layout.ranges.yMax - layout.ranges.yMin;
    const int decimals = decimalsFor(ySpan / (layout.ticks - 1));
    for (int i = 0; i < layout.ticks; ++i)
        layout.yLabels << axisNumber(layout.ranges.yMin + ySpan * i / (layout.ticks - 1), decimals);

    const QFontMetricsF labels(labelFont());
    const QFontMetricsF titles(titleFont());
    double labelWidth = 0;
    for (const QString &label : std::as_const(layout.yLabels))
        labelWidth = std::max(labelWidth, labels.horizontalAdvance(label));
    layout.legend = QRectF(bounds.left() + Margin, bounds.top() + Margin,
                           bounds.width() - 2 * Margin, LegendHeight);
    const double top = layout.legend.bottom() + std::ceil(labels.height() / 2) + 1;
    const double left = bounds.left() + Margin + titles.height() + TitlePadding + labelWidth
                        + LabelPadding + TickLength;
    const double bottom = bounds.bottom() - Margin - nameRoom(bounds, data) - AxisBelow;
    const double right = bounds.right() - Margin;
    layout.plot =
        QRectF(QPointF(left, top), QPointF(std::max(left + 1, right), std::max(top + 1, bottom)));
    return layout;
}

QPointF toPlot(const Layout &layout, double x, double y)
{
    const GraphRanges &r = layout.ranges;
    const QRectF &plot = layout.plot;
    const double xSpan = r.xMax - r.xMin;
    const double ySpan = r.yMax - r.yMin;
    return QPointF(plot.left() + (xSpan > 0 ? (x - r.xMin) / xSpan : 0.5) * plot.width(),
                   plot.bottom() - (ySpan > 0 ? (y - r.yMin) / ySpan : 0) * plot.height());
}

void drawGrid(QPainter &painter, const Layout &layout)
{
    const QRectF &plot = layout.plot;
    const GraphRanges &r = layout.ranges;
    painter.setPen(QPen(GridLine, 1));
    // A line through every point, and a tick below the base line.
    for (double x = std::ceil(r.xMin); x <= r.xMax; x += 1) {
        const double px = toPlot(layout, x, 0).x();
        painter.drawLine(QPointF(px, plot.top()), QPointF(px, plot.bottom() + TickLength));
    }
    // A line at every number, and a tick left of the axis.
    for (int i = 0; i < layout.ticks; ++i) {
        const double py = plot.bottom() - plot.height() * i / (layout.ticks - 1);
        painter.drawLine(QPointF(plot.left() - TickLength, py), QPointF(plot.right(), py));
    }
    painter.setPen(QPen(AxisLine, 1));
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
}

void drawAxisTexts(QPainter &painter, const QRectF &bounds, const Layout &layout,
                   const GraphData &data)
{
    const QRectF &plot = layout.plot;
    const QFontMetricsF labels(labelFont());
    painter.setPen(AxisText);
    painter.setFont(labelFont());
    const double labelRight = plot.left() - TickLength - LabelPadding;
    for (int i = 0; i < layout.ticks; ++i) {
        const double py = plot.bottom() - plot.height() * i / (layout.ticks - 1);
        const QRectF box(labelRight - 200, py - labels.height() / 2, 200, labels.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, layout.yLabels.at(i));
    }

    const QFontMetricsF titles(titleFont());
    painter.setFont(titleFont());

    const QString leftTitle = concTitle(data.concNumber);
    if (!leftTitle.isEmpty()) {
        painter.save();
        painter.translate(bounds.left() + Margin + TitlePadding / 2, plot.center().y());
        painter.rotate(-90);
        painter.drawText(QRectF(-plot.height() / 2, 0, plot.height(), titles.height()),
                         Qt::AlignCenter, leftTitle);
        painter.restore();
    }
}

void drawLegend(QPainter &painter, const Layout &layout)
{
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    double width = 0;
    for (const Series &series : DrawnSeries)
        width += MarkerSide + MarkerGap + metrics.horizontalAdvance(series.title);
    width += LegendItemGap * (std::size(DrawnSeries) - 1);

    painter.setFont(font);
    double x = layout.legend.center().x() - width / 2;
    const double middle = layout.legend.center().y();
    for (const Series &series : DrawnSeries) {
        painter.setPen(QPen(series.color.darker(200), 1));
        painter.setBrush(series.color);
        painter.drawRect(QRectF(x, middle - MarkerSide / 2, MarkerSide, MarkerSide));
        x += MarkerSide + MarkerGap;
        const double textWidth = metrics.horizontalAdvance(series.title);
        painter.setPen(series.color);
        painter.drawText(QRectF(x, middle - metrics.height() / 2, textWidth + 1, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, series.title);
        x += textWidth + LegendItemGap;
    }
    painter.setBrush(Qt::NoBrush);
}

void drawSeries(QPainter &painter, const Layout &layout, const GraphData &data)
{
    if (data.points.empty())
        return;
    painter.save();
    painter.setClipRect(layout.plot);
    for (const Series &series : DrawnSeries) {
        QPainterPath path;
        for (std::size_t i = 0; i < data.points.size(); ++i) {
            const QPointF point = toPlot(layout, double(i), data.points[i].*series.value);
            if (i == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        QPen pen(series.color, LineWidth);
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::BevelJoin);
        painter.strokePath(path, pen);
    }
    painter.restore();
    // A line through one point draws nothing: its value is a mark, whole even
    // on the plot's edge.
    if (data.points.size() == 1) {
        painter.save();
        painter.setPen(Qt::NoPen);
        for (const Series &series : DrawnSeries) {
            painter.setBrush(series.color);
            painter.drawEllipse(toPlot(layout, 0, data.points[0].*series.value), PointMarkSize / 2,
                                PointMarkSize / 2);
        }
        painter.restore();
    }
}

void drawNames(QPainter &painter, const QRectF &bounds, const Layout &layout, const GraphData &data)
{
    const QRectF &plot = layout.plot;
    if (data.points.empty() || plot.isEmpty())
        return;
    const QFont font = nameFont();
    const QFontMetricsF metrics(font);
    // Turned a quarter left, a name's baseline runs upwards; shifting it by
    // half the letters' height centres them on the point.
    const double centring = (metrics.ascent() - metrics.descent()) / 2;
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (std::size_t i = 0; i < data.points.size(); ++i) {
        const QPointF point = toPlot(layout, double(i), 0);
        // A point out of the zoomed range has no name under the plot.
        if (point.x() < plot.left() - 1 || point.x() > plot.right() + 1)
            continue;
        const QString name =
            metrics.elidedText(data.points[i].name, Qt::ElideRight, longestName(bounds));
        // Read from bottom to top, ending just under the base line.
        painter.save();
        painter.translate(point.x() + centring,
                          plot.bottom() + NameGap + metrics.horizontalAdvance(name));
        painter.rotate(-90);
        painter.drawText(QPointF(0, 0), name);
        painter.restore();
    }
    painter.restore();
}

} // namespace

QString concTitle(int concNumber)
{
    switch (concNumber) {
    case 1:
        return QStringLiteral("Концентрация");
    case 2:
        return QStringLiteral("Концентрация 2");
    case 3:
        return QStringLiteral("Концентрация 3");
    case 4:
        return QStringLiteral("Концентрация - калькулятор");
    default:
        return QString();
    }
}

GraphRanges fullRanges(const std::vector<GraphPoint> &points, int *tickCount)
{
    GraphRanges ranges;
    double top = 0;
    for (const GraphPoint &point : points)
        top = std::max({top, point.min, point.max, point.conc});
    if (!(top > 0) || !std::isfinite(top))
        top = 1;
    if (points.empty()) {
        ranges.xMin = 0;
        ranges.xMax = 1;
    } else if (points.size() == 1) {
        ranges.xMin = -0.5;
        ranges.xMax = 0.5;
    } else {
        const double last = double(points.size() - 1);
        const double margin = last * AxisMargin / (1 - 2 * AxisMargin);
        ranges.xMin = -margin;
        ranges.xMax = last + margin;
    }
    // From 0 to a round value at or above the largest one, in round steps.
    const double range = niceNumber(top, true);
    const double step = niceNumber(range / (DefaultTicks - 1), false);
    double steps = std::ceil(top / step);
    // A single point is drawn as marks, which the plot's top edge would cut
    // in half when a value lies on it: one more step leaves them whole.
    if (points.size() == 1 && steps * step <= top)
        steps += 1;
    ranges.yMin = 0;
    ranges.yMax = steps * step;
    if (tickCount)
        *tickCount = int(steps) + 1;
    return ranges;
}

QBrush windowBackground()
{
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, BackgroundEnd);
    return QBrush(gradient);
}

QRectF plotArea(const QRectF &bounds, const GraphData &data)
{
    return layOut(bounds, data).plot;
}

void draw(QPainter &painter, const QRectF &bounds, const GraphData &data, const QBrush &background)
{
    const Layout layout = layOut(bounds, data);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(bounds, background);
    drawGrid(painter, layout);
    drawAxisTexts(painter, bounds, layout, data);
    drawLegend(painter, layout);
    drawSeries(painter, layout, data);
    drawNames(painter, bounds, layout, data);
    painter.restore();
}

QImage render(const GraphData &data, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (size.isEmpty())
        return image;
    QPainter painter(&image);
    draw(painter, QRectF(QPointF(0, 0), QSizeF(size)), data);
    painter.end();
    return image;
}

QImage reportPicture(const GraphData &data)
{
    QImage picture = render(data);
    RotateBitmap(picture);
    return picture;
}

} // namespace ConcentrationGraph

GraphData GraphData::fromRows(const std::vector<InDBRow> &rows, int concNumber)
{
    GraphData data;
    data.concNumber = concNumber;
    data.points.reserve(rows.size());
    for (const InDBRow &row : rows)
        data.points.push_back({row.Min, row.Conc, row.averageValue(), row.Max, row.GostName});
    return data;
}
