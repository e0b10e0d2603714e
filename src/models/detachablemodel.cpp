/*
 * Passes a source table model's rows, data and changes to its views while attached; detached, it
 * answers only the column count kept at detach time and the source's titles. Every begin signal of
 * the source goes through beginChange and every end through endChange, so a view is sent an end
 * only for a beginning it was given. Attaching, detaching and the source's destruction are each
 * one reset.
 */
#include "detachablemodel.h"

DetachableModel::DetachableModel(QAbstractItemModel *source, QObject *parent)
    : QAbstractTableModel(parent)
    , m_source(source)
{
    // With no source there is nothing to follow, and the model keeps zero rows and columns.
    if (!source)
        return;
    using M = QAbstractItemModel;
    const auto beginReset = [this] {
        if (beginChange())
            beginResetModel();
    };
    const auto endReset = [this] {
        if (endChange())
            endResetModel();
    };
    connect(source, &M::modelAboutToBeReset, this, beginReset);
    connect(source, &M::modelReset, this, endReset);
    connect(source, &M::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) {
                // Only top-level rows are passed on; the source's parent index is dropped, since a
                // flat table has none.
                if (beginChange())
                    beginInsertRows({}, first, last);
            });
    connect(source, &M::rowsInserted, this, [this] {
        if (endChange())
            endInsertRows();
    });
    connect(source, &M::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                if (beginChange())
                    beginRemoveRows({}, first, last);
            });
    connect(source, &M::rowsRemoved, this, [this] {
        if (endChange())
            endRemoveRows();
    });
    // Column changes, reorderings and moves are rare in a table model: each is
    // passed on as a reset.
    connect(source, &M::columnsAboutToBeInserted, this, beginReset);
    connect(source, &M::columnsInserted, this, endReset);
    connect(source, &M::columnsAboutToBeRemoved, this, beginReset);
    connect(source, &M::columnsRemoved, this, endReset);
    connect(source, &M::layoutAboutToBeChanged, this, beginReset);
    connect(source, &M::layoutChanged, this, endReset);
    connect(source, &M::rowsAboutToBeMoved, this, beginReset);
    connect(source, &M::rowsMoved, this, endReset);
    connect(source, &M::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                // Data and header changes have no begin and end pair, so the attached flag alone
                // decides; the source's rows and columns carry over unchanged.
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
        // The pointer is already null here, so both counts give 0 whether attached or not, and the
        // reset makes the view drop what it held.
        beginResetModel();
        m_detachedColumns = 0;
        endResetModel();
    });
}

bool DetachableModel::beginChange()
{
    // Record whether this beginning went out; a change begun while detached and ended after attach
    // sends neither its beginning nor its end.
    m_changeOpen = m_attached;
    return m_changeOpen;
}

bool DetachableModel::endChange()
{
    const bool open = m_changeOpen;
    // Cleared so a second end without a new beginning is not passed on.
    m_changeOpen = false;
    return open;
}

void DetachableModel::detach()
{
    if (!m_attached)
        return;
    // The view drops its rows; the column count stays, so its header keeps
    // its sections (order and widths) as they are.
    beginResetModel();
    // Taken before m_attached is cleared, since columnCount would otherwise answer from the old
    // kept value; with the source gone, 0 is kept.
    m_detachedColumns = m_source ? m_source->columnCount() : 0;
    m_attached = false;
    endResetModel();
}

void DetachableModel::attach()
{
    if (m_attached)
        return;
    // A reset rather than row inserts: the source may have changed in any way while detached, so
    // the view rereads it whole.
    beginResetModel();
    m_attached = true;
    endResetModel();
}

QModelIndex DetachableModel::sourceIndex(const QModelIndex &index) const
{
    // Indexes map one to one by row and column; detached or without a source every cell is
    // invalid, so data is empty, setData fails and flags are none.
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
    // Sections are checked against this model's own counts, so detached the vertical header gives
    // nothing (zero rows) while horizontal titles still come from the source for the kept columns.
    const int count = orientation == Qt::Horizontal ? columnCount() : rowCount();
    if (!m_source || section < 0 || section >= count)
        return {};
    return m_source->headerData(section, orientation, role);
}
