#pragma once

#include <QIdentityProxyModel>
#include <QPointer>

// The model a view keeps for good in front of its real model. Detached, it
// shows the real model's columns and titles but no rows, and follows none of
// its changes; attached again, it shows the real model as it then is. A view
// so stops following data that is being walked through without losing its
// model: giving a view another model costs it dozens of connections made and
// broken, its header laid out anew, and its column order and widths.
class DetachableModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    explicit DetachableModel(QAbstractItemModel *source, QObject *parent = nullptr);

    QAbstractItemModel *source() const { return m_source; }
    bool isAttached() const { return m_attached; }
    void detach();
    void attach();

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QPointer<QAbstractItemModel> m_source;
    bool m_attached = true;
    int m_detachedColumns = 0; // the real model's columns when it was detached
};
