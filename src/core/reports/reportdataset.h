#pragma once

#include <QString>
#include <QVariant>
#include <functional>

// A dataset the report bands walk: a cursor over rows, with the range of rows
// a band prints. The engine moves the cursor to a row, then calls the matching
// handler (OnFirst for the first row of a walk, OnNext for the others), then
// prints the bands bound to the dataset and their details.
class ReportDataset
{
public:
    enum class RangeBegin { First, Current };
    enum class RangeEnd { Last, Current, Count };

    explicit ReportDataset(QString alias)
        : m_alias(std::move(alias))
    {
    }
    virtual ~ReportDataset() = default;

    QString alias() const { return m_alias; }

    RangeBegin rangeBegin = RangeBegin::First;
    RangeEnd rangeEnd = RangeEnd::Last;
    int rangeEndCount = 0; // rows from the starting row, for RangeEnd::Count

    // The usual ranges.
    void setAllRows() { setRange(RangeBegin::First, RangeEnd::Last); }
    void setCurrentRowOnly() { setRange(RangeBegin::Current, RangeEnd::Current); }
    void setNoRows() { setRange(RangeBegin::First, RangeEnd::Count, 0); }
    void setRange(RangeBegin begin, RangeEnd end, int count = 0)
    {
        rangeBegin = begin;
        rangeEnd = end;
        rangeEndCount = count;
    }

    // The 0-based rows [first, last] the range covers, a range that begins at
    // the current row beginning at startRow; false when it covers none.
    bool rangeRows(int startRow, int &first, int &last) const;

    std::function<void()> OnFirst;
    std::function<void()> OnNext;
    std::function<void()> OnPrior;

    // The cursor.
    virtual int rowCount() const = 0;
    virtual int currentRow() const = 0; // 0-based; -1 when empty
    virtual void moveTo(int row) = 0;
    // A field of the current row; an invalid QVariant for an unknown field.
    virtual QVariant value(const QString &field) const = 0;

private:
    QString m_alias;
};

// A dataset without fields whose only job is to print its band once or not at
// all: its row count is 1 or 0.
class SwitchDataset : public ReportDataset
{
public:
    explicit SwitchDataset(QString alias, int rows = 1)
        : ReportDataset(std::move(alias))
        , m_rows(rows)
    {
    }
    void setRowCount(int rows) { m_rows = rows < 0 ? 0 : rows; }

    int rowCount() const override { return m_rows; }
    int currentRow() const override { return m_rows > 0 ? m_current : -1; }
    void moveTo(int row) override { m_current = row; }
    QVariant value(const QString &) const override { return {}; }

private:
    int m_rows;
    int m_current = 0;
};
