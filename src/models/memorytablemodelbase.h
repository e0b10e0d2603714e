#pragma once

#include "cellcolours.h"
#include "cellformat.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

// The part of MemoryTableModel that does not depend on the row type: columns,
// roles, colours and following the table's change notifications. Read-only.
class MemoryTableModelBase : public QAbstractTableModel
{
    Q_OBJECT
public:
    // One column: its heading ("|" for a two-line title, shown as a line
    // break) and how its value is written.
    struct ColumnFormat {
        QString title;
        CellFormat::Kind kind = CellFormat::Kind::Text;
        int decimals = 7; // for CellFormat::Kind::Fixed
    };

    // Background and foreground of every cell; none by default.
    void setCellColours(CellColourFunction colours);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // DisplayRole and EditRole: the text (numbers with the decimal comma);
    // CheckStateRole for check-box columns; TextAlignmentRole; colours.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    MemoryTableModelBase(QList<ColumnFormat> formats, QObject *parent);

    // The table's rows now, and one value of a row.
    virtual int tableRowCount() const = 0;
    virtual QVariant tableValue(int row, int column) const = 0;

    // The table changed (or its display suspension ended): one reset. The row
    // count the views know changes only here.
    void tableChanged();

private:
    QList<ColumnFormat> m_formats;
    CellColourFunction m_colours;
    int m_rowCount = 0;
};
