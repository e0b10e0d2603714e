#include "cataloguegridmodel.h"

#include "numberformat.h"
#include "tresultset.h"

#include <QBrush>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace {

// Colours of the components and ratios grids.
const QColor switchedOffText(0x80, 0x80, 0x80);
const QColor oddRowBackground(0xDD, 0xDD, 0xDD);

// The current row's mark in the row indicator column.
const QString indicatorMark = QStringLiteral("▶");

} // namespace

CatalogueGridModel::CatalogueGridModel(TResultSet &set, GridColumns columns, QObject *parent)
    : QIdentityProxyModel(parent)
    , m_set(set)
    , m_columns(std::move(columns))
{
    connect(&m_set, &TResultSet::currentChanged, this, &CatalogueGridModel::refreshRowMarks);
    connect(&m_set, &TResultSet::afterScroll, this, &CatalogueGridModel::refreshRowMarks);
}

void CatalogueGridModel::setSourceModel(QAbstractItemModel *model)
{
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    QIdentityProxyModel::setSourceModel(model);
    mapColumns();
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &CatalogueGridModel::mapColumns);
        connect(model, &QAbstractItemModel::columnsInserted, this, &CatalogueGridModel::mapColumns);
        connect(model, &QAbstractItemModel::columnsRemoved, this, &CatalogueGridModel::mapColumns);
        // A stored or cancelled row ends the edit state that its "*" shows.
        connect(model, &QAbstractItemModel::dataChanged, this,
                &CatalogueGridModel::refreshRowMarks);
    }
}

void CatalogueGridModel::mapColumns()
{
    // The table's columns are the result set's fields, in the set's order.
    const int count = sourceModel() ? sourceModel()->columnCount() : 0;
    m_columnAt.fill(-1, count);
    for (int i = 0; i < m_columns.size(); ++i) {
        const int column = m_set.fieldIndex(m_columns[i].field);
        if (column >= 0 && column < count)
            m_columnAt[column] = i;
    }
}

const GridColumn *CatalogueGridModel::gridColumn(int column) const
{
    if (column < 0 || column >= m_columnAt.size() || m_columnAt[column] < 0)
        return nullptr;
    return &m_columns[m_columnAt[column]];
}

int CatalogueGridModel::columnOf(const QString &field) const
{
    for (int column = 0; column < m_columnAt.size(); ++column)
        if (m_columnAt[column] >= 0
            && m_columns[m_columnAt[column]].field.compare(field, Qt::CaseInsensitive) == 0)
            return column;
    return -1;
}

void CatalogueGridModel::setUserTypeColumnsReadOnly(bool readOnly)
{
    if (m_userTypeReadOnly == readOnly)
        return;
    m_userTypeReadOnly = readOnly;
    // Flags are read again when the view repaints; a changed flag needs no signal
    // of its own, but the check boxes' look follows it.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool CatalogueGridModel::isColumnEditable(int column) const
{
    const GridColumn *c = gridColumn(column);
    if (!c)
        return false;
    switch (c->editing) {
    case GridColumn::Editing::Never:
        return false;
    case GridColumn::Editing::Always:
        return true;
    case GridColumn::Editing::UserType:
        return !m_userTypeReadOnly;
    }
    return false;
}

QVariant CatalogueGridModel::rowNumber(int row) const
{
    if (m_set.isEmpty())
        return {};
    if (m_set.state() == TResultSet::State::Insert)
        return QStringLiteral("*");
    if (m_set.state() == TResultSet::State::Edit && row == m_set.currentRow())
        return QStringLiteral("*");
    return QString::number(row + 1);
}

QVariant CatalogueGridModel::rowColour(int row, int role) const
{
    if (role == Qt::ForegroundRole) {
        const QModelIndex flag = index(row, columnOf(QStringLiteral("Enabled")));
        const bool switchedOff =
            flag.isValid() && QIdentityProxyModel::data(flag, Qt::EditRole).toBool();
        return QBrush(switchedOff ? switchedOffText : QColor(Qt::black));
    }
    // Record numbers count from 1: the first row is odd.
    if ((row + 1) % 2 == 1)
        return QBrush(oddRowBackground);
    return QGuiApplication::palette().brush(QPalette::Base);
}

QVariant CatalogueGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (m_rowColours && (role == Qt::ForegroundRole || role == Qt::BackgroundRole))
        return rowColour(index.row(), role);

    const GridColumn *c = gridColumn(index.column());
    if (!c)
        return QIdentityProxyModel::data(index, role);

    switch (c->kind) {
    case GridColumn::Kind::RowNumber:
        if (role == Qt::DisplayRole)
            return rowNumber(index.row());
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    case GridColumn::Kind::Number:
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            const QVariant value = QIdentityProxyModel::data(index, Qt::EditRole);
            if (!value.isValid() || value.isNull())
                return QString();
            return NumberFormat::formatGeneral(value.toDouble());
        }
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case GridColumn::Kind::CheckBox:
        if (role == Qt::CheckStateRole)
            return QIdentityProxyModel::data(index, Qt::EditRole).toBool() ? Qt::Checked
                                                                           : Qt::Unchecked;
        if (role == Qt::DisplayRole)
            return {};
        if (role == Qt::EditRole)
            return QIdentityProxyModel::data(index, Qt::EditRole).toBool();
        break;
    case GridColumn::Kind::Text:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return QIdentityProxyModel::data(index, Qt::EditRole).toString();
        break;
    }
    return QIdentityProxyModel::data(index, role);
}

bool CatalogueGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const GridColumn *c = gridColumn(index.column());
    if (!c || !isColumnEditable(index.column()))
        return false;
    bool done = false;
    if (c->kind == GridColumn::Kind::CheckBox) {
        if (role != Qt::CheckStateRole && role != Qt::EditRole)
            return false;
        const bool ticked =
            role == Qt::CheckStateRole ? value.toInt() == Qt::Checked : value.toBool();
        done = QIdentityProxyModel::setData(index, ticked, Qt::EditRole);
    } else if (role == Qt::EditRole) {
        done = QIdentityProxyModel::setData(index, value, Qt::EditRole);
    }
    if (done)
        refreshRowMarks();
    return done;
}

Qt::ItemFlags CatalogueGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QIdentityProxyModel::flags(index);
    const GridColumn *c = gridColumn(index.column());
    if (!c)
        return f;
    const bool editable = isColumnEditable(index.column());
    f &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    if (editable)
        f |= c->kind == GridColumn::Kind::CheckBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

QVariant CatalogueGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return section == m_set.currentRow() ? indicatorMark : QString();
        return {};
    }
    if (const GridColumn *c = gridColumn(section)) {
        if (role == Qt::DisplayRole)
            return c->title;
        if (role == Qt::ToolTipRole && !c->hint.isEmpty())
            return c->hint;
        return {};
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

void CatalogueGridModel::refreshRowMarks()
{
    const int rows = rowCount();
    const int numberColumn = [this] {
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_columns[i].kind == GridColumn::Kind::RowNumber)
                return columnOf(m_columns[i].field);
        return -1;
    }();
    if (rows > 0 && numberColumn >= 0)
        emit dataChanged(index(0, numberColumn), index(rows - 1, numberColumn), {Qt::DisplayRole});
    const int current = m_set.currentRow() < rows ? m_set.currentRow() : -1;
    if (current != m_indicatorRow) {
        const int old = m_indicatorRow;
        m_indicatorRow = current;
        if (old >= 0 && old < rows)
            emit headerDataChanged(Qt::Vertical, old, old);
        if (current >= 0)
            emit headerDataChanged(Qt::Vertical, current, current);
    }
}
