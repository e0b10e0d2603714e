#pragma once

#include <tuple>

// A display whose notifications an operation suspends and resumes, in pairs
// that nest. Three kinds take part: a table (result sets and memory tables:
// disableControls / enableControls), the database module (DisableControls /
// EnableControls: its views' tables, then pending events let through once),
// and a display the operation cannot see itself (DisplayControls below: the
// main window's identification grids, for a controller).
template <typename T>
concept SuspendableDisplay = requires(T &display)
{
    display.disableControls();
    display.enableControls();
}
|| requires(T &display)
{
    display.DisableControls();
    display.EnableControls();
};

// A display given to an operation by the one who owns it: the operation
// suspends it through DisplaySuspension and never learns what it is.
class DisplayControls
{
public:
    virtual void disableControls() = 0;
    virtual void enableControls() = 0;

protected:
    ~DisplayControls() = default;
};

// Suspends the display of some tables, modules or views for a scope: each
// gets one suspension when the guard is made, in the order given, and the
// matching resumption when it goes, in the reverse order, also when an
// exception leaves the scope. So an operation takes and gives back its own
// levels and never lifts a level that its caller holds. This is the one way
// the program suspends a display: nothing calls a suspension and its
// resumption by hand.
template <SuspendableDisplay... Displays> class DisplaySuspension
{
public:
    explicit DisplaySuspension(Displays &...displays)
        : m_displays(displays...)
    {
        std::apply([](auto &...display) { (suspend(display), ...); }, m_displays);
    }
    ~DisplaySuspension()
    {
        std::apply([](auto &...display) { resumeInReverse(display...); }, m_displays);
    }
    DisplaySuspension(const DisplaySuspension &) = delete;
    DisplaySuspension &operator=(const DisplaySuspension &) = delete;

private:
    template <typename T> static void suspend(T &display)
    {
        if constexpr (requires { display.disableControls(); })
            display.disableControls();
        else
            display.DisableControls();
    }
    template <typename T> static void resume(T &display)
    {
        if constexpr (requires { display.enableControls(); })
            display.enableControls();
        else
            display.EnableControls();
    }
    static void resumeInReverse() {}
    template <typename First, typename... Rest>
    static void resumeInReverse(First &first, Rest &...rest)
    {
        resumeInReverse(rest...);
        resume(first);
    }

    std::tuple<Displays &...> m_displays;
};
