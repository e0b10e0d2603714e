#include "detachablemodel.h"

DetachableModel::DetachableModel(QAbstractItemModel *source, QObject *parent)
    : QIdentityProxyModel(parent)
    , m_source(source)
{
    setSourceModel(source);
}

void DetachableModel::detach()
{
    if (!m_attached)
        return;
    m_detachedColumns = m_source ? m_source->columnCount() : 0;
    m_attached = false;
    // Resets the view to no rows; the column count stays, so its header keeps
    // its sections as they are.
    setSourceModel(nullptr);
}

void DetachableModel::attach()
{
    if (m_attached)
        return;
    m_attached = true;
    setSourceModel(m_source);
}

QModelIndex DetachableModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!m_attached)
        return {};
    return QIdentityProxyModel::index(row, column, parent);
}

int DetachableModel::rowCount(const QModelIndex &parent) const
{
    return m_attached ? QIdentityProxyModel::rowCount(parent) : 0;
}

int DetachableModel::columnCount(const QModelIndex &parent) const
{
    if (m_attached)
        return QIdentityProxyModel::columnCount(parent);
    return parent.isValid() ? 0 : m_detachedColumns;
}

QVariant DetachableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (m_attached)
        return QIdentityProxyModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal && m_source && section >= 0
        && section < m_detachedColumns)
        return m_source->headerData(section, orientation, role);
    return {};
}
