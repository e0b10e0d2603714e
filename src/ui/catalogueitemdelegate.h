#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

class CatalogueGridModel;

// Edits the cells of a catalogue grid in place: numbers in a decimal-comma
// editor (a typed "." becomes ","), text as typed, names of pick-list columns
// with a drop-down list of the method's names, flags as centred check boxes.
// Enter stores the cell and asks the grid to move on. Text that is no number
// is refused in a number cell: the editor stays open with the text, and
// `refused` gives the message to show.
class CatalogueItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // pickList gives the names offered by the columns that have a pick list.
    CatalogueItemDelegate(const CatalogueGridModel &model, std::function<QStringList()> pickList,
                          QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QString displayText(const QVariant &value, const QLocale &locale) const override;

    // The message for text typed into a number cell that is no number.
    static QString notANumberMessage(const QString &text);

signals:
    void refused(const QString &message);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool eventFilter(QObject *editor, QEvent *event) override;

private:
    // True when the number editor's text may be stored: a number, or nothing.
    static bool acceptable(const QWidget *editor);
    void refuse(QWidget *editor);

    const CatalogueGridModel &m_model;
    bool m_refusing = false;
    std::function<QStringList()> m_pickList;
};
