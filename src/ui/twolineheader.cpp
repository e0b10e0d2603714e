#include "twolineheader.h"

#include <QPainter>

TwoLineHeader::TwoLineHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setDefaultAlignment(Qt::AlignCenter);
    setHighlightSections(false);
}

QString TwoLineHeader::title(int logicalIndex) const
{
    if (!model())
        return {};
    // The models write the line break of a two-line title as "\n".
    QString text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    return text.replace(QLatin1Char('\n'), QLatin1Char('|'));
}

int TwoLineHeader::lineHeight() const
{
    // The style's header cell around one line of bold title text (the base
    // class measures titles in bold as well), worked out once per font.
    // The base class would measure every title each time the model is reset,
    // as on every requery of a grid's table.
    if (m_lineHeight < 0 || m_lineFont != font()) {
        QStyleOptionHeader option;
        initStyleOption(&option);
        QFont bold = font();
        bold.setBold(true);
        option.fontMetrics = QFontMetrics(bold);
        option.text = QStringLiteral("Ag");
        m_lineFont = font();
        // A little air above and below, so a two-line title is not cramped.
        m_lineHeight =
            style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this).height()
            + 4;
    }
    return m_lineHeight;
}

QSize TwoLineHeader::sizeHint() const
{
    int lines = 1;
    for (int i = 0; i < count(); ++i) {
        if (!isSectionHidden(i) && title(i).contains(QLatin1Char('|'))) {
            lines = 2;
            break;
        }
    }
    return QSize(length(), lines * lineHeight());
}

void TwoLineHeader::paintCell(QPainter *painter, const QRect &rect, const QString &text,
                              int logicalIndex) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    option.text = text;
    option.textAlignment = defaultAlignment();
    option.position = QStyleOptionHeader::Middle;
    painter->save();
    const QVariant font = model()->headerData(logicalIndex, orientation(), Qt::FontRole);
    if (font.isValid())
        painter->setFont(qvariant_cast<QFont>(font));
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
}

void TwoLineHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const QString text = title(logicalIndex);
    const int bar = text.indexOf(QLatin1Char('|'));
    if (bar < 0 || rect.height() < 2 * lineHeight() - 1) {
        paintCell(painter, rect, bar < 0 ? text : text.mid(bar + 1), logicalIndex);
        return;
    }
    // The lower line here; the shared upper cell is drawn over the group later.
    QRect lower = rect;
    lower.setTop(rect.top() + rect.height() / 2);
    paintCell(painter, lower, text.mid(bar + 1), logicalIndex);
}

void TwoLineHeader::paintEvent(QPaintEvent *event)
{
    QHeaderView::paintEvent(event);
    if (!model() || height() < 2 * lineHeight() - 1)
        return;

    QPainter painter(viewport());
    const int upperHeight = height() / 2;
    int visual = 0;
    while (visual < count()) {
        const int logical = logicalIndex(visual);
        const QString text = title(logical);
        const int bar = text.indexOf(QLatin1Char('|'));
        if (isSectionHidden(logical) || bar < 0) {
            ++visual;
            continue;
        }
        // The run of visible neighbours with the same upper line.
        const QString upper = text.left(bar);
        int left = sectionViewportPosition(logical);
        int right = left + sectionSize(logical);
        int next = visual + 1;
        while (next < count()) {
            const int other = logicalIndex(next);
            if (isSectionHidden(other)) {
                ++next;
                continue;
            }
            const QString otherText = title(other);
            if (!otherText.startsWith(upper + QLatin1Char('|')))
                break;
            right = sectionViewportPosition(other) + sectionSize(other);
            ++next;
        }
        paintCell(&painter, QRect(left, 0, right - left, upperHeight), upper, logical);
        visual = next;
    }
}
