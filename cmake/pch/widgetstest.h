// The headers of widgets.h and Qt Test's, precompiled once for the window's
// test programs and fixtures (cmake/precompiledheaders.cmake).
#include "widgets.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
