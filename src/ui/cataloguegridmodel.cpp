#include "cataloguegridmodel.h"

#include "cataloguecolumns.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// Colours of the components and ratios grids (0xBBGGRR 0x808080 and 0xDDDDDD).
const QColor switchedOffText(0x80, 0x80, 0x80);
const QColor oddRowBackground(0xDD, 0xDD, 0xDD);

QList<ResultSetTableModel::Column> modelColumns(const GridColumns &columns)
{
    QList<ResultSetTableModel::Column> result;
    for (const GridColumn &c : columns)
        result.append({c.field, c.title, c.kind});
    return result;
}

ResultSetTableModel::Editing pageEditing(TDBModule &module, TDBModule::Page page)
{
    return {[&module, page](int recNo) { return module.MoveOnPage(page, recNo); },
            [&module, page](const QString &field, const QVariant &value) {
                module.SetPageField(page, field, value);
            }};
}

} // namespace

CatalogueGridModel::CatalogueGridModel(TDBModule &module, TDBModule::Page page, GridColumns columns,
                                       QObject *parent)
    : ResultSetTableModel(module.PageTable(page), pageEditing(module, page), modelColumns(columns),
                          parent)
    , m_columns(std::move(columns))
{
    for (int column = 0; column < m_columns.size(); ++column)
        setColumnReadOnly(column, m_columns[column].editing != GridColumn::Editing::Always);
}

const GridColumn *CatalogueGridModel::gridColumn(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return nullptr;
    return &m_columns[column];
}

void CatalogueGridModel::setUserTypeColumnsReadOnly(bool readOnly)
{
    m_userTypeReadOnly = readOnly;
    for (int column = 0; column < m_columns.size(); ++column)
        if (m_columns[column].editing == GridColumn::Editing::UserType)
            setColumnReadOnly(column, readOnly);
    // The check boxes look different when they cannot be changed.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void CatalogueGridModel::setRowColours(bool on)
{
    if (!on) {
        setCellColours({});
        return;
    }
    const int enabledColumn = columnOf(CatalogueColumns::Enabled);
    setCellColours([this, enabledColumn](int row, int) {
        CellColours colours;
        const bool switchedOff =
            enabledColumn >= 0 && index(row, enabledColumn).data(Qt::EditRole).toBool();
        colours.foreground = switchedOff ? switchedOffText : QColor(Qt::black);
        // Record numbers count from 1: the first row is odd.
        colours.background =
            row % 2 == 0 ? oddRowBackground : QGuiApplication::palette().color(QPalette::Base);
        return colours;
    });
}

QVariant CatalogueGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole) {
        const GridColumn *column = gridColumn(section);
        return column && !column->hint.isEmpty() ? QVariant(column->hint) : QVariant();
    }
    return ResultSetTableModel::headerData(section, orientation, role);
}
