#pragma once

#include <QtGlobal>

#include <memory>

// Fixed number of records held on the heap. Indexing is checked: an index that
// comes from a file may lie outside the array, and then reading gives an
// all-zero record and writing goes to a spare entry instead of past the end.
// The records are made on first use: a module that never reads a file (the
// window at start-up, a tool command on the catalogue) does not pay for them.
template <typename T, qsizetype Capacity> class RecordArray
{
public:
    RecordArray() = default;
    RecordArray(const RecordArray &) = delete;
    RecordArray &operator=(const RecordArray &) = delete;

    static constexpr qsizetype capacity() { return Capacity; }
    static constexpr qsizetype size() { return Capacity; }
    static constexpr bool contains(qsizetype index) { return index >= 0 && index < Capacity; }

    T &operator[](qsizetype index)
    {
        if (contains(index))
            return items()[index];
        items()[Capacity] = T{};
        return items()[Capacity];
    }
    const T &operator[](qsizetype index) const
    {
        if (contains(index))
            return items()[index];
        static const T empty{};
        return empty;
    }

    // The entry at index, or nullptr when the index lies outside the array.
    const T *at(qsizetype index) const { return contains(index) ? &items()[index] : nullptr; }

    T *begin() { return items(); }
    T *end() { return items() + Capacity; }
    const T *begin() const { return items(); }
    const T *end() const { return items() + Capacity; }

private:
    T *items() const
    {
        if (!m_items)
            m_items.reset(new T[Capacity + 1]());
        return m_items.get();
    }

    mutable std::unique_ptr<T[]> m_items; // Capacity entries and one spare
};
