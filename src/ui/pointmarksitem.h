#pragma once

#include <QGraphicsItem>
#include <QList>

class QChart;
class QLineSeries;

// Round marks on the points of the chart's lines, in each line's colour, for a
// grade with one demand, whose lines of one point draw nothing. Qt Charts clips
// a series' own point marks to the plot area, so a value on its edge (a
// minimum of 0 on the base line) lost half its mark; this child item of the
// chart paints them whole.
class PointMarksItem : public QGraphicsItem
{
public:
    PointMarksItem(QChart *chart, QList<QLineSeries *> series, qreal size);

    // Where the mark of a series' first point is painted, in the chart's
    // coordinates; empty when the series has no point or is out of the plot.
    QRectF markRect(const QLineSeries *series) const;

    // The plot area moved or the axes or the points changed: paint again.
    void refresh();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QChart *m_chart;
    QList<QLineSeries *> m_series;
    qreal m_size;
    QRectF m_area;
};
