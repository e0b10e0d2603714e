#include "tcomponentnamesitem.h"

#include <QChart>
#include <QFontMetricsF>
#include <QPainter>

namespace {

// Gap between the base line and the start of a name.
constexpr qreal BaseGap = 4;

} // namespace

TComponentNamesItem::TComponentNamesItem(QChart *chart, QAbstractSeries *baseSeries)
    : QGraphicsItem(chart)
    , m_chart(chart)
    , m_series(baseSeries)
    , m_font(QStringLiteral("Times New Roman"))
{
    m_font.setStyleHint(QFont::Serif);
    m_font.setPixelSize(12);
    m_font.setBold(true);
    setZValue(100); // above the series and the grid
    m_area = m_chart->plotArea();
}

void TComponentNamesItem::setNames(const QStringList &names)
{
    m_names = names;
    update();
}

void TComponentNamesItem::refresh()
{
    if (m_chart->plotArea() != m_area) {
        prepareGeometryChange();
        m_area = m_chart->plotArea();
    }
    update();
}

QRectF TComponentNamesItem::boundingRect() const
{
    return m_area;
}

void TComponentNamesItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF area = m_chart->plotArea();
    if (m_names.isEmpty() || area.isEmpty())
        return;

    painter->save();
    painter->setClipRect(area);
    painter->setFont(m_font);
    painter->setPen(Qt::black);
    const QFontMetricsF metrics(m_font);
    // Turned a quarter left, the text's baseline runs upwards; shifting it by half
    // the text height centres the letters on the point.
    const qreal centring = (metrics.ascent() - metrics.descent()) / 2;
    for (int i = 0; i < m_names.size(); ++i) {
        const QPointF point = m_chart->mapToPosition(QPointF(i, 0), m_series);
        if (point.x() < area.left() - metrics.height()
            || point.x() > area.right() + metrics.height())
            continue;
        painter->save();
        painter->translate(point.x() + centring, point.y() - BaseGap);
        painter->rotate(-90);
        painter->drawText(QPointF(0, 0), m_names.at(i));
        painter->restore();
    }
    painter->restore();
}
