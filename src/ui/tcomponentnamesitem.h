#pragma once

#include <QFont>
#include <QGraphicsItem>
#include <QStringList>

class QAbstractSeries;
class QChart;

// The component names of the comparison chart, written upright under the plot
// area: one name per point of the base series, read from bottom to top and
// ending just under the component axis, centred on the point's x position. They
// stand outside the plot, so no line or mark crosses them; the chart's bottom
// margin is made as tall as the longest name (a name longer than a third of the
// chart's height is shortened with "…"). Qt Charts cannot turn axis labels, so
// this child item of the chart paints them; being part of the chart's scene, it
// also appears in every picture rendered from it.
class TComponentNamesItem : public QGraphicsItem
{
public:
    TComponentNamesItem(QChart *chart, QAbstractSeries *baseSeries);

    void setNames(const QStringList &names);
    QStringList names() const { return m_names; }
    QFont font() const { return m_font; }

    // The plot area moved or the axes changed: the room under the plot is
    // measured again and the names painted again.
    void refresh();

    // Where the name of the point at AIndex is written, in the chart's
    // coordinates; empty when it is not shown (out of the zoomed range).
    QRectF nameRect(int AIndex) const;
    // The name as written (shortened when too long).
    QString shownName(int AIndex) const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    // The longest a written name may be: a third of the chart's height.
    qreal longestRoom() const;
    // The height the names need under the plot area.
    qreal roomNeeded() const;

    QChart *m_chart;
    QAbstractSeries *m_series;
    QStringList m_names;
    QFont m_font;
    QRectF m_area;
    int m_baseMargin = 0;
};
