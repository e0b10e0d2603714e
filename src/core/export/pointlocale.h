#pragma once

#include <locale.h>

// While it lives, the C library's numbers on this thread are written and read
// with a decimal point, whatever the user's locale: libraries that print
// numbers with printf (libxlsxwriter, libtiff) must write "7.1", never the
// "7,1" of a Russian locale that no reader takes as a number. Only this
// thread's locale changes, so exports on other threads and the window's own
// numbers are not touched.
class PointLocale
{
public:
    PointLocale()
        : m_point(::newlocale(LC_ALL_MASK, "C", locale_t(nullptr)))
        , m_saved(m_point ? ::uselocale(m_point) : locale_t(nullptr))
    {
    }
    ~PointLocale()
    {
        if (m_point) {
            ::uselocale(m_saved);
            ::freelocale(m_point);
        }
    }
    PointLocale(const PointLocale &) = delete;
    PointLocale &operator=(const PointLocale &) = delete;

    // False when the C library could not make the locale (out of memory).
    bool active() const { return m_point != locale_t(nullptr); }

private:
    locale_t m_point;
    locale_t m_saved;
};
