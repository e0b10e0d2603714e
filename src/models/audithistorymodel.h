#pragma once

#include "audithistory.h"

#include <QAbstractItemModel>
#include <QDate>

// The audit trail as the window's «Журнал изменений» shows it: one entry per
// change set (the rows one command wrote: a type replaced by an import,
// components added from the method, a duplicated type, an undone step),
// newest first, narrowed by type, login and period. An entry of one row is
// that row: its time (UTC), login, action, what was changed (by name: type,
// grade, component, ratio) and old → new of every changed column. An entry of
// several rows says what the command did as a whole and opens to its rows, in
// the order they were written. Read-only. csv() gives the rows shown.
class AuditHistoryModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { Time, Login, Action, What, Changes, ColumnCount };

    // What the rows are narrowed to; an empty text or a null date does not
    // narrow. An entry is shown whole when one of its rows is of the type, the
    // login and the period.
    struct Filter {
        QString typeName;
        QString login;
        QDate from; // UTC dates, both ends included
        QDate to;
    };

    explicit AuditHistoryModel(QObject *parent = nullptr);

    // The whole trail, as AuditHistory::read gives it.
    void setEntries(const QList<AuditHistory::Entry> &entries);
    void setFilter(const Filter &filter);

    // The type names and logins of the trail, sorted, for the filters' lists.
    QStringList typeNames() const;
    QStringList logins() const;
    // The dates of the oldest and the newest change (null when there is none).
    QDate firstDate() const;
    QDate lastDate() const;

    // The rows of the entries shown, each after the number of its entry (the
    // key of the change set's first row), with the column titles, as UTF-8 CSV
    // (";", a line break as \r\n, a byte-order mark so a spreadsheet takes it
    // as UTF-8).
    QByteArray csv() const;

    // The texts of an entry shown (row) and of one of its rows (child);
    // rowsOf() is 1 for an entry of one row, which has no rows below it.
    QString text(int row, int column) const;
    int rowsOf(int row) const;
    QString childText(int row, int child, int column) const;
    // The number of the entry shown at row.
    qint64 entryNumber(int row) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    // One entry: indexes into m_rows, in key order.
    using Group = QList<int>;

    void apply();
    bool matches(const AuditHistory::Entry &row) const;
    QString groupText(const Group &group, int column) const;

    QList<AuditHistory::Entry> m_rows; // as read: each change set together
    QList<Group> m_groups;             // every entry, newest first
    QList<int> m_shown;                // indexes into m_groups
    Filter m_filter;
};
