#pragma once

#include "memorytable.h"
#include "reportdataset.h"
#include "tresultset.h"

#include <functional>
#include <vector>

// A report dataset over a catalogue result set: its cursor is the result set's
// current row, which it moves through the set owner's operation (moveTo, a
// 1-based row), so moving it runs the result set's after-scroll chain. A move
// to the row already current does not scroll.
class ResultSetDataset : public ReportDataset
{
public:
    ResultSetDataset(QString alias, const TResultSet &set, std::function<void(int)> moveTo)
        : ReportDataset(std::move(alias))
        , m_set(set)
        , m_moveTo(std::move(moveTo))
    {
    }

    int rowCount() const override { return m_set.isActive() ? m_set.recordCount() : 0; }
    int currentRow() const override { return m_set.isActive() ? m_set.currentRow() : -1; }
    void moveTo(int row) override
    {
        if (m_set.currentRow() != row)
            m_moveTo(row + 1);
    }
    QVariant value(const QString &field) const override
    {
        return m_set.hasField(field) ? m_set.value(field) : QVariant();
    }

private:
    const TResultSet &m_set;
    std::function<void(int)> m_moveTo;
};

// A report dataset over a memory table, its fields read by name through a
// function of the row.
template <typename Row> class MemoryTableDataset : public ReportDataset
{
public:
    using Fields = std::function<QVariant(const Row &, const QString &)>;

    MemoryTableDataset(QString alias, MemoryTable<Row> &table, Fields fields)
        : ReportDataset(std::move(alias))
        , m_table(table)
        , m_fields(std::move(fields))
    {
    }

    int rowCount() const override { return m_table.count(); }
    int currentRow() const override { return m_table.currentIndex(); }
    void moveTo(int row) override { m_table.setCurrentIndex(row); }
    QVariant value(const QString &field) const override
    {
        const Row *row = m_table.current();
        return row ? m_fields(*row, field) : QVariant();
    }

private:
    MemoryTable<Row> &m_table;
    Fields m_fields;
};

// A report dataset over rows held elsewhere (a snapshot taken before
// preparing), its fields read by name through a function of the row. The rows
// can be changed between walks; without rows it is empty.
template <typename Row> class RowsDataset : public ReportDataset
{
public:
    using Fields = std::function<QVariant(const Row &, const QString &)>;

    RowsDataset(QString alias, Fields fields)
        : ReportDataset(std::move(alias))
        , m_fields(std::move(fields))
    {
    }

    void setRows(const std::vector<Row> *rows)
    {
        m_rows = rows;
        m_current = 0;
    }
    const Row *current() const
    {
        return m_rows && m_current >= 0 && std::size_t(m_current) < m_rows->size()
                   ? &(*m_rows)[std::size_t(m_current)]
                   : nullptr;
    }

    int rowCount() const override { return m_rows ? int(m_rows->size()) : 0; }
    int currentRow() const override { return rowCount() > 0 ? m_current : -1; }
    void moveTo(int row) override { m_current = row; }
    QVariant value(const QString &field) const override
    {
        const Row *row = current();
        return row ? m_fields(*row, field) : QVariant();
    }

private:
    const std::vector<Row> *m_rows = nullptr;
    int m_current = 0;
    Fields m_fields;
};
