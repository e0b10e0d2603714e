#include "detachablemodel.h"

#include <functional>

DetachableModel::DetachableModel(QAbstractItemModel *source, QObject *parent)
    : QAbstractTableModel(parent)
    , m_source(source)
{
    if (!source)
        return;
    using M = QAbstractItemModel;
    connect(source, &M::modelAboutToBeReset, this,
            [this] { begin([this] { beginResetModel(); }); });
    connect(source, &M::modelReset, this, [this] { end([this] { endResetModel(); }); });
    connect(source, &M::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) {
                begin([this, first, last] { beginInsertRows({}, first, last); });
            });
    connect(source, &M::rowsInserted, this, [this] { end([this] { endInsertRows(); }); });
    connect(source, &M::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                begin([this, first, last] { beginRemoveRows({}, first, last); });
            });
    connect(source, &M::rowsRemoved, this, [this] { end([this] { endRemoveRows(); }); });
    // Column changes and reorderings are rare in a table model: seen as a reset.
    for (auto aboutTo : {&M::columnsAboutToBeInserted, &M::columnsAboutToBeRemoved})
        connect(source, aboutTo, this, [this] { begin([this] { beginResetModel(); }); });
    for (auto done : {&M::columnsInserted, &M::columnsRemoved})
        connect(source, done, this, [this] { end([this] { endResetModel(); }); });
    connect(source, &M::layoutAboutToBeChanged, this,
            [this] { begin([this] { beginResetModel(); }); });
    connect(source, &M::layoutChanged, this, [this] { end([this] { endResetModel(); }); });
    connect(source, &M::rowsAboutToBeMoved, this, [this] { begin([this] { beginResetModel(); }); });
    connect(source, &M::rowsMoved, this, [this] { end([this] { endResetModel(); }); });
    connect(source, &M::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                if (m_attached)
                    emit dataChanged(index(from.row(), from.column()), index(to.row(), to.column()),
                                     roles);
            });
    connect(source, &M::headerDataChanged, this,
            [this](Qt::Orientation orientation, int first, int last) {
                if (m_attached)
                    emit headerDataChanged(orientation, first, last);
            });
    // A table that goes while attached leaves nothing to show.
    connect(source, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_detachedColumns = 0;
        endResetModel();
    });
}

void DetachableModel::begin(const std::function<void()> &emitBegin)
{
    if (!m_attached)
        return;
    m_changeOpen = true;
    emitBegin();
}

void DetachableModel::end(const std::function<void()> &emitEnd)
{
    if (!m_changeOpen)
        return;
    m_changeOpen = false;
    emitEnd();
}

void DetachableModel::detach()
{
    if (!m_attached)
        return;
    // The view drops its rows; the column count stays, so its header keeps
    // its sections (order and widths) as they are.
    beginResetModel();
    m_detachedColumns = m_source ? m_source->columnCount() : 0;
    m_attached = false;
    endResetModel();
}

void DetachableModel::attach()
{
    if (m_attached)
        return;
    beginResetModel();
    m_attached = true;
    endResetModel();
}

QModelIndex DetachableModel::sourceIndex(const QModelIndex &index) const
{
    if (!m_attached || !m_source || !index.isValid())
        return {};
    return m_source->index(index.row(), index.column());
}

int DetachableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_attached || !m_source)
        return 0;
    return m_source->rowCount();
}

int DetachableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    if (!m_attached)
        return m_detachedColumns;
    return m_source ? m_source->columnCount() : 0;
}

QVariant DetachableModel::data(const QModelIndex &index, int role) const
{
    const QModelIndex source = sourceIndex(index);
    return source.isValid() ? source.data(role) : QVariant();
}

bool DetachableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QModelIndex source = sourceIndex(index);
    return source.isValid() && m_source->setData(source, value, role);
}

Qt::ItemFlags DetachableModel::flags(const QModelIndex &index) const
{
    const QModelIndex source = sourceIndex(index);
    return source.isValid() ? m_source->flags(source) : Qt::NoItemFlags;
}

QVariant DetachableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const int count = orientation == Qt::Horizontal ? columnCount() : rowCount();
    if (!m_source || section < 0 || section >= count)
        return {};
    return m_source->headerData(section, orientation, role);
}
