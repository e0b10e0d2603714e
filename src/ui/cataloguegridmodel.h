#pragma once

#include "gridcolumn.h"

#include <QIdentityProxyModel>
#include <QVector>

class TResultSet;

// What a catalogue grid shows of a table model over a result set: the heading
// of each listed column, the row number in place of the stored key ("*" while
// the table inserts, or in the row being edited), numbers with the decimal
// comma, flags as check boxes, which columns may be edited for the current
// type, and, where asked for, the row colours of the components and ratios
// grids. Columns of the table that the grid does not list are passed through;
// the grid hides them.
class CatalogueGridModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    CatalogueGridModel(TResultSet &set, GridColumns columns, QObject *parent = nullptr);

    TResultSet &resultSet() const { return m_set; }
    const GridColumns &columns() const { return m_columns; }

    // The listed column at a column of the table, or null.
    const GridColumn *gridColumn(int column) const;
    // The column of the table that shows a field; -1 when it has none.
    int columnOf(const QString &field) const;

    // Columns edited "only for a user type": read-only while the current type
    // is a standard type.
    void setUserTypeColumnsReadOnly(bool readOnly);
    bool userTypeColumnsReadOnly() const { return m_userTypeReadOnly; }
    bool isColumnEditable(int column) const;

    // Grey text for switched-off rows, light grey background for odd rows.
    void setRowColours(bool on) { m_rowColours = on; }

    void setSourceModel(QAbstractItemModel *model) override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The row numbers and the row indicator are drawn from the table's state:
    // repaint them after a change of state or of the current row.
    void refreshRowMarks();

private:
    QVariant rowNumber(int row) const;
    QVariant rowColour(int row, int role) const;
    void mapColumns();

    TResultSet &m_set;
    GridColumns m_columns;
    QVector<int> m_columnAt; // table column -> index into m_columns, or -1
    bool m_userTypeReadOnly = true;
    bool m_rowColours = false;
    int m_indicatorRow = -1;
};
