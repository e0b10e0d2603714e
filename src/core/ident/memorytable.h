#pragma once

#include <functional>
#include <utility>
#include <vector>

// An in-memory table of typed rows with a current row and nestable suspension
// of display notifications, as the grids that show it expect. Every appended
// row has its text columns cut to their widths (Row::cutToWidths), so a longer
// value never reaches a view or a report.
template <typename Row> class MemoryTable
{
public:
    void clear()
    {
        m_rows.clear();
        m_current = -1;
        changed();
    }

    Row &append(Row row)
    {
        row.cutToWidths();
        m_rows.push_back(std::move(row));
        m_current = int(m_rows.size()) - 1;
        changed();
        return m_rows.back();
    }

    // Replaces all rows at once (text columns cut as by append); the first row
    // becomes current.
    void assign(std::vector<Row> rows)
    {
        for (Row &row : rows)
            row.cutToWidths();
        m_rows = std::move(rows);
        m_current = m_rows.empty() ? -1 : 0;
        changed();
    }

    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    const Row &at(int index) const { return m_rows.at(std::size_t(index)); }
    Row &at(int index) { return m_rows.at(std::size_t(index)); }
    const std::vector<Row> &rows() const { return m_rows; }
    std::vector<Row> &rows() { return m_rows; }

    // 0-based index of the current row, -1 when the table is empty.
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index)
    {
        if (index >= 0 && index < count())
            m_current = index;
    }
    const Row *current() const
    {
        return m_current >= 0 ? &m_rows[std::size_t(m_current)] : nullptr;
    }

    // Display notifications: while suspended (at least one disableControls not
    // yet lifted) the views are not told about changes; lifting the last level
    // tells them once. enableControls with no suspension does nothing.
    void disableControls() { ++m_disabled; }
    void enableControls()
    {
        if (m_disabled == 0)
            return;
        if (--m_disabled == 0)
            changed();
    }
    bool controlsDisabled() const { return m_disabled > 0; }

    // Called after every change while notifications are not suspended (a
    // model adapter resets its view from here).
    std::function<void()> onChanged;

    // Further listeners called with onChanged, for the table models over the
    // table; the number returned removes the listener again.
    int addChangeListener(std::function<void()> listener) const
    {
        m_listeners.emplace_back(++m_lastListener, std::move(listener));
        return m_lastListener;
    }
    void removeChangeListener(int id) const
    {
        std::erase_if(m_listeners, [id](const auto &entry) { return entry.first == id; });
    }

    // Tells the views that rows were edited in place through at()/rows().
    void changed()
    {
        if (m_disabled != 0)
            return;
        if (onChanged)
            onChanged();
        for (std::size_t i = 0; i < m_listeners.size(); ++i)
            m_listeners[i].second();
    }

private:
    std::vector<Row> m_rows;
    int m_current = -1;
    int m_disabled = 0;
    // Views listen to a table they only read.
    mutable std::vector<std::pair<int, std::function<void()>>> m_listeners;
    mutable int m_lastListener = 0;
};
