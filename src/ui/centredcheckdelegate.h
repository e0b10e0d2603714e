#pragma once

#include <QStyledItemDelegate>

// Draws a yes/no cell (an item with a check state) as a check box in the middle
// of the cell. When the item is user-checkable a click in the cell, Space or
// Select turns it over; otherwise the box is only shown.
class CentredCheckDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    QRect checkRect(const QStyleOptionViewItem &option) const;
};
