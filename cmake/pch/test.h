// The headers of gui.h and Qt Test's, precompiled once for the test programs
// and test helpers without widgets (cmake/precompiledheaders.cmake).
#include "gui.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
