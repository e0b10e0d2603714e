#pragma once

#include "gridcolumn.h"
#include "resultsettablemodel.h"
#include "tdbmodule.h"

// The table model of a catalogue grid: the grid's columns over a result set,
// with what the window adds to the plain model: which columns may be edited
// (never, always, or only while the current type is a user type), the row
// colours of the components and ratios grids, and the columns' hints.
class CatalogueGridModel : public ResultSetTableModel
{
    Q_OBJECT

public:
    // The page's list, moved and edited through the module's page operations.
    CatalogueGridModel(TDBModule &module, TDBModule::Page page, GridColumns columns,
                       QObject *parent = nullptr);

    const TResultSet &resultSet() const { return *ResultSetTableModel::resultSet(); }
    const GridColumns &gridColumns() const { return m_columns; }
    // The grid column shown in a model column, or null.
    const GridColumn *gridColumn(int column) const;

    // Columns edited "only for a user type" are read-only while the current
    // type is a standard type (at first: no type is known to be a user type).
    void setUserTypeColumnsReadOnly(bool readOnly);
    bool userTypeColumnsReadOnly() const { return m_userTypeReadOnly; }

    // Grey text for switched-off rows, light grey background for rows with an
    // odd record number, the window colour for the others.
    void setRowColours(bool on);

    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    GridColumns m_columns;
    bool m_userTypeReadOnly = true;
};
