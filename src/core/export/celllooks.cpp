#include "celllooks.h"

#include "exportunits.h"

#include <QStringList>

CellLook CellLook::of(const GridCell &cell, int decimals)
{
    CellLook look;
    look.font = cell.font;
    look.font.family = ExportUnits::documentFamily(cell.font.family);
    look.wrap = cell.text.contains(QLatin1Char('\n'));
    look.hAlign = cell.hAlign;
    look.vAlign = cell.vAlign;
    look.fill = cell.fill;
    look.frame = cell.frame;
    look.decimals = decimals;
    return look;
}

QString CellLook::key() const
{
    return QStringList{font.family,
                       QString::number(font.size),
                       QString::number(font.bold),
                       QString::number(font.color.rgb()),
                       QString::number(int(hAlign)),
                       QString::number(int(vAlign)),
                       fill.isValid() ? QString::number(fill.rgb()) : QString(),
                       QString::number(frame.sides),
                       QString::number(frame.color.rgb()),
                       QString::number(frame.width),
                       QString::number(decimals),
                       QString::number(wrap)}
        .join(QLatin1Char('|'));
}

int CellLooks::id(const CellLook &look)
{
    const QString key = look.key();
    if (const auto it = m_ids.constFind(key); it != m_ids.constEnd())
        return *it;
    const int id = int(m_looks.size());
    m_ids.insert(key, id);
    m_looks.push_back(look);
    return id;
}

int frameWeight(const ReportFrame &frame)
{
    if (frame.width <= 1.0)
        return 1;
    return frame.width <= 2.0 ? 2 : 3;
}
