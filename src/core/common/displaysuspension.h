#pragma once

#include <tuple>

// Suspends the display notifications of some tables for a scope: each table
// gets one disableControls() when the guard is made and the matching
// enableControls() when it goes, also when an exception leaves the scope. So an
// operation takes and gives back its own levels and never lifts a level that
// its caller holds. Works with any table that has disableControls() and
// enableControls() (result sets and memory tables).
template <typename... Tables> class DisplaySuspension
{
public:
    explicit DisplaySuspension(Tables &...tables)
        : m_tables(tables...)
    {
        std::apply([](auto &...table) { (table.disableControls(), ...); }, m_tables);
    }
    ~DisplaySuspension()
    {
        std::apply([](auto &...table) { (table.enableControls(), ...); }, m_tables);
    }
    DisplaySuspension(const DisplaySuspension &) = delete;
    DisplaySuspension &operator=(const DisplaySuspension &) = delete;

private:
    std::tuple<Tables &...> m_tables;
};
