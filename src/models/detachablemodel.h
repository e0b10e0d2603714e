#pragma once

#include <QAbstractTableModel>
#include <QPointer>

// The model a view keeps for good in front of a flat table model. Detached,
// it shows the table's columns and titles but no rows, and passes on none of
// its changes; attached again, it shows the table as it then is. A view so
// stops following data that is being walked through without losing its
// model: giving a view another model (or a Qt proxy another source) makes and
// breaks dozens of connections by name and lays the header out anew.
class DetachableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DetachableModel(QAbstractItemModel *source, QObject *parent = nullptr);

    bool isAttached() const { return m_attached; }
    void detach();
    void attach();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QModelIndex sourceIndex(const QModelIndex &index) const;
    // Whether to pass on the beginning of a change of the table (when
    // attached) and its end (exactly when its beginning was passed on).
    bool beginChange();
    bool endChange();

    QPointer<QAbstractItemModel> m_source;
    bool m_attached = true;
    bool m_changeOpen = false; // a beginning passed on, its end still to come
    int m_detachedColumns = 0; // the table's columns when it was detached
};
