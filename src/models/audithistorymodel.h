#pragma once

#include "audithistory.h"

#include <QAbstractTableModel>
#include <QDate>

// The audit trail as the window's «Журнал изменений» shows it: newest first,
// narrowed by type, login and period, one row per change with its time (UTC),
// login, action, what was changed (by name: type, grade, component, ratio) and
// old → new of every changed column. Read-only. csv() gives the rows shown.
class AuditHistoryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Time, Login, Action, What, Changes, ColumnCount };

    // What the rows are narrowed to; an empty text or a null date does not narrow.
    struct Filter {
        QString typeName;
        QString login;
        QDate from; // UTC dates, both ends included
        QDate to;
    };

    explicit AuditHistoryModel(QObject *parent = nullptr);

    // The whole trail, oldest first as AuditHistory::read gives it.
    void setEntries(const QList<AuditHistory::Entry> &entries);
    void setFilter(const Filter &filter);

    // The type names and logins of the trail, sorted, for the filters' lists.
    QStringList typeNames() const;
    QStringList logins() const;
    // The dates of the oldest and the newest change (null when there is none).
    QDate firstDate() const;
    QDate lastDate() const;

    // The rows shown, with the column titles, as UTF-8 CSV (";", a line break
    // as \r\n, a byte-order mark so a spreadsheet takes it as UTF-8).
    QByteArray csv() const;

    // The texts of one row's columns.
    QString text(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void apply();

    QList<AuditHistory::Entry> m_entries; // newest first
    QList<int> m_shown;                   // indexes into m_entries
    Filter m_filter;
};
