#pragma once

#include <optional>

// The few command-line options VelmarIdent2 answers from a terminal without
// opening a window: --help and --version print their text on stdout.
namespace CommandLine {

// The exit code when argv asks for --help or --version (after printing the
// answer); nothing when the program is to start as usual.
std::optional<int> answer(int argc, char *argv[]);

} // namespace CommandLine
