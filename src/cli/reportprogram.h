#pragma once

#include <string>

// The report command runs in a program of its own, velmarident-report, which
// lies beside velmarident and takes the same command line. It draws with Qt
// Gui and writes through the export libraries; velmarident links neither, so
// its other commands start without loading them (with their fonts, X and GL
// libraries, several dozen shared libraries in all).
namespace ReportProgram {

// The file name of the report program.
constexpr const char *FileName = "velmarident-report";

// The report program beside the running program.
std::string path();

// Replaces this process with the report program, given argv (the program
// name first) as it is. Returns only when it cannot be started, with
// ExitBadInput, having said why on stderr.
int exec(char *argv[]);

} // namespace ReportProgram
