#pragma once

#include <QtGlobal>

#include <memory>

// Fixed number of records held on the heap. Indexing is checked: an index that
// comes from a file may lie outside the array, and then reading gives an
// all-zero record and writing goes to a spare entry instead of past the end.
template <typename T, qsizetype Capacity> class RecordArray
{
public:
    RecordArray()
        : m_items(new T[Capacity + 1]())
    {
    }
    RecordArray(const RecordArray &) = delete;
    RecordArray &operator=(const RecordArray &) = delete;

    static constexpr qsizetype capacity() { return Capacity; }
    static constexpr qsizetype size() { return Capacity; }
    static constexpr bool contains(qsizetype index) { return index >= 0 && index < Capacity; }

    T &operator[](qsizetype index)
    {
        if (contains(index))
            return m_items[index];
        m_items[Capacity] = T{};
        return m_items[Capacity];
    }
    const T &operator[](qsizetype index) const
    {
        if (contains(index))
            return m_items[index];
        static const T empty{};
        return empty;
    }

    // The entry at index, or nullptr when the index lies outside the array.
    const T *at(qsizetype index) const { return contains(index) ? &m_items[index] : nullptr; }

    T *begin() { return m_items.get(); }
    T *end() { return m_items.get() + Capacity; }
    const T *begin() const { return m_items.get(); }
    const T *end() const { return m_items.get() + Capacity; }

private:
    std::unique_ptr<T[]> m_items; // Capacity entries and one spare
};
