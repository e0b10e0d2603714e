#include "tcomponentnamesitem.h"

#include <QChart>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Gap between the component axis and the end of a name: clear of a mark on
// the base line.
constexpr qreal AxisGap = 6;
// The least room kept for the names, so a short name is never shortened.
constexpr qreal LeastRoom = 40;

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
    m_baseMargin = m_chart->margins().bottom();
}

void TComponentNamesItem::setNames(const QStringList &names)
{
    m_names = names;
    refresh();
}

qreal TComponentNamesItem::longestRoom() const
{
    return std::max(LeastRoom, m_chart->size().height() / 3);
}

qreal TComponentNamesItem::roomNeeded() const
{
    const QFontMetricsF metrics(m_font);
    qreal longest = 0;
    for (const QString &name : m_names)
        longest = std::max(longest, metrics.horizontalAdvance(name));
    return std::min(longest, longestRoom()) + AxisGap;
}

void TComponentNamesItem::refresh()
{
    // The names' room is the chart's bottom margin: the plot shrinks to
    // leave it. Setting the same margins again would lay the chart out anew.
    QMargins margins = m_chart->margins();
    const int bottom = m_baseMargin + int(std::ceil(roomNeeded()));
    if (margins.bottom() != bottom) {
        margins.setBottom(bottom);
        m_chart->setMargins(margins);
    }
    if (m_chart->plotArea() != m_area) {
        prepareGeometryChange();
        m_area = m_chart->plotArea();
    }
    update();
}

QString TComponentNamesItem::shownName(int AIndex) const
{
    if (AIndex < 0 || AIndex >= m_names.size())
        return QString();
    return QFontMetricsF(m_font).elidedText(m_names.at(AIndex), Qt::ElideRight, longestRoom());
}

QRectF TComponentNamesItem::nameRect(int AIndex) const
{
    const QRectF area = m_chart->plotArea();
    if (AIndex < 0 || AIndex >= m_names.size() || area.isEmpty())
        return QRectF();
    const qreal x = m_chart->mapToPosition(QPointF(AIndex, 0), m_series).x();
    // A point out of the zoomed range has no name under the plot.
    if (x < area.left() - 1 || x > area.right() + 1)
        return QRectF();
    const QFontMetricsF metrics(m_font);
    const qreal length = metrics.horizontalAdvance(shownName(AIndex));
    return QRectF(x - metrics.height() / 2, area.bottom() + AxisGap, metrics.height(), length);
}

QRectF TComponentNamesItem::boundingRect() const
{
    const qreal side = QFontMetricsF(m_font).height();
    return m_area.adjusted(-side, 0, side, roomNeeded() + AxisGap);
}

void TComponentNamesItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_names.isEmpty() || m_chart->plotArea().isEmpty())
        return;
    painter->save();
    painter->setFont(m_font);
    painter->setPen(Qt::black);
    const QFontMetricsF metrics(m_font);
    // Turned a quarter left, the text's baseline runs upwards; shifting it by
    // half the text height centres the letters on the point.
    const qreal centring = (metrics.ascent() - metrics.descent()) / 2;
    for (int i = 0; i < m_names.size(); ++i) {
        const QRectF rect = nameRect(i);
        if (rect.isEmpty())
            continue;
        painter->save();
        painter->translate(rect.center().x() + centring, rect.bottom());
        painter->rotate(-90);
        painter->drawText(QPointF(0, 0), shownName(i));
        painter->restore();
    }
    painter->restore();
}
