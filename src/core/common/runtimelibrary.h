#pragma once

#include <QLibrary>
#include <QString>

#include <optional>

// A shared library the program opens on first use rather than the dynamic
// linker at start-up, and the functions taken from it by name: a program run
// that never needs the library does not load it and all it depends on.
//
// The library is named by its SONAME ("libpq.so.5"): the name the linker
// would have recorded, so the same file is found (or the one already loaded
// by a plugin is shared). It is never unloaded.
class RuntimeLibrary
{
public:
    explicit RuntimeLibrary(const QString &soname);

    // The function called symbol into pointer (nullptr when missing, which
    // makes the library unusable: error() names the function).
    template <typename Function> void resolve(Function *&pointer, const char *symbol)
    {
        pointer = reinterpret_cast<Function *>(address(symbol));
    }

    // Empty when the library loaded and had every function asked for so far;
    // otherwise the dynamic linker's reason, in its own words.
    QString error() const { return m_error; }

private:
    QFunctionPointer address(const char *symbol);

    QLibrary m_library;
    QString m_error;
};

// A library's functions (Functions::load of Functions::soname()) loaded once
// for the process, by whichever thread asks first, with the reason when they
// could not be.
template <typename Functions> struct LoadedOnce {
    std::optional<Functions> functions;
    QString error;

    static const LoadedOnce &get()
    {
        static const LoadedOnce once = [] {
            LoadedOnce loaded;
            loaded.functions = Functions::load(Functions::soname(), loaded.error);
            return loaded;
        }();
        return once;
    }
};
