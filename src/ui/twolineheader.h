#pragma once

#include <QHeaderView>

// A horizontal header whose titles may have two lines, written "upper|lower".
// Neighbouring columns with the same upper line share one upper cell over
// them; a title without "|" fills the whole height of the header.
class TwoLineHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit TwoLineHeader(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QString title(int logicalIndex) const;
    void paintCell(QPainter *painter, const QRect &rect, const QString &text,
                   int logicalIndex) const;
    int lineHeight() const;

    mutable int m_lineHeight = -1;
    mutable QFont m_lineFont;
};
