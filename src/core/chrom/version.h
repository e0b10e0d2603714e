#pragma once

#include <QString>

// Version of the program as four dotted numbers, "major.minor.release.build",
// taken from the project version the executables were built with.
QString GetExeVersion();
