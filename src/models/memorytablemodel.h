#pragma once

#include "memorytable.h"
#include "memorytablemodelbase.h"

#include <QVariant>
#include <functional>
#include <vector>

// A read-only table model over one of the memory tables (InMix, InDB,
// ResultTable): one model row per table row, columns defined by the caller with
// a heading, a value getter and a format. The model follows the table's change
// notifications with a reset; while the table's display is suspended the views
// keep what they were last told, and the end of the suspension is one reset.
//
//   MemoryTableModel<ResultRow> results(db.ResultTable, {
//       {{"№", CellFormat::Kind::Integer}, [](const ResultRow &r) { return r.Number; }},
//       {{"СКО", CellFormat::Kind::Number}, [](const ResultRow &r) { return r.ASS; }},
//   });
//
// The table must outlive the model.
template <typename Row> class MemoryTableModel : public MemoryTableModelBase
{
public:
    struct Column {
        ColumnFormat format;
        std::function<QVariant(const Row &)> value; // null QVariant: an empty cell
    };

    MemoryTableModel(const MemoryTable<Row> &table, std::vector<Column> columns,
                     QObject *parent = nullptr)
        : MemoryTableModelBase(formatsOf(columns), parent)
        , m_table(table)
        , m_columns(std::move(columns))
    {
        m_listener = m_table.addChangeListener([this] { tableChanged(); });
        tableChanged();
    }

    ~MemoryTableModel() override { m_table.removeChangeListener(m_listener); }

    const MemoryTable<Row> &table() const { return m_table; }

    // The table's current row (0-based, -1 when empty); the window moves it
    // through the table's owner.
    int currentRow() const { return m_table.currentIndex(); }

protected:
    int tableRowCount() const override { return m_table.count(); }
    QVariant tableValue(int row, int column) const override
    {
        const auto &getter = m_columns.at(std::size_t(column)).value;
        return getter ? getter(m_table.at(row)) : QVariant();
    }

private:
    static QList<ColumnFormat> formatsOf(const std::vector<Column> &columns)
    {
        QList<ColumnFormat> formats;
        for (const Column &column : columns)
            formats << column.format;
        return formats;
    }

    const MemoryTable<Row> &m_table;
    std::vector<Column> m_columns;
    int m_listener = 0;
};
