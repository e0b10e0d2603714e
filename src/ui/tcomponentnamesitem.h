#pragma once

#include <QFont>
#include <QGraphicsItem>
#include <QStringList>

class QAbstractSeries;
class QChart;

// The component names written upright along the base line of the comparison
// chart: one name per point of the base series (value 0), read from bottom to
// top, centred on the point's x position and clipped to the plot area. Qt Charts
// cannot turn point labels, so this child item of the chart paints them; being
// part of the chart's scene, it also appears in every picture rendered from it.
class TComponentNamesItem : public QGraphicsItem
{
public:
    TComponentNamesItem(QChart *chart, QAbstractSeries *baseSeries);

    void setNames(const QStringList &names);
    QStringList names() const { return m_names; }
    QFont font() const { return m_font; }

    // The plot area moved or the axes changed: paint again.
    void refresh();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QChart *m_chart;
    QAbstractSeries *m_series;
    QStringList m_names;
    QFont m_font;
    QRectF m_area;
};
