#include "pointmarksitem.h"

#include <QChart>
#include <QLineSeries>
#include <QPainter>

PointMarksItem::PointMarksItem(QChart *chart, QList<QLineSeries *> series, qreal size)
    : QGraphicsItem(chart)
    , m_chart(chart)
    , m_series(std::move(series))
    , m_size(size)
{
    setZValue(90); // above the series, under the names
    m_area = m_chart->plotArea();
}

void PointMarksItem::refresh()
{
    if (m_chart->plotArea() != m_area) {
        prepareGeometryChange();
        m_area = m_chart->plotArea();
    }
    update();
}

QRectF PointMarksItem::markRect(const QLineSeries *series) const
{
    if (!series || series->count() == 0)
        return QRectF();
    const QRectF area = m_chart->plotArea();
    const QPointF at = m_chart->mapToPosition(series->at(0), const_cast<QLineSeries *>(series));
    // A point out of the (zoomed) plot is not marked; one on its edge is.
    if (!area.adjusted(-1, -1, 1, 1).contains(at))
        return QRectF();
    return QRectF(at.x() - m_size / 2, at.y() - m_size / 2, m_size, m_size);
}

QRectF PointMarksItem::boundingRect() const
{
    return m_area.adjusted(-m_size, -m_size, m_size, m_size);
}

void PointMarksItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    for (const QLineSeries *series : m_series) {
        const QRectF rect = markRect(series);
        if (rect.isEmpty())
            continue;
        painter->setPen(Qt::NoPen);
        painter->setBrush(series->color());
        painter->drawEllipse(rect);
    }
    painter->restore();
}
