#pragma once

#include "cliargs.h"
#include "clicontext.h"

#include <functional>

// One command of velmarident: its name, a line of usage, and the function that
// runs it. The function throws UsageError for wrong usage and returns an ExitCode.
struct CliCommand {
    const char *name;
    const char *usage;
    int (*run)(CliContext &context, CliArgs &args);
};

// All commands, in the order the usage text lists them. Each command lives in
// its own cmd_*.cpp file.
const CliCommand *cliCommands(int &count);

int runInitDb(CliContext &context, CliArgs &args);
int runMethod(CliContext &context, CliArgs &args);
int runChrom(CliContext &context, CliArgs &args);
int runTypes(CliContext &context, CliArgs &args);
int runIdentify(CliContext &context, CliArgs &args);
int runExportType(CliContext &context, CliArgs &args);
int runImportType(CliContext &context, CliArgs &args);
int runReport(CliContext &context, CliArgs &args);
int runBackup(CliContext &context, CliArgs &args);
int runCopyCatalogue(CliContext &context, CliArgs &args);
int runHistory(CliContext &context, CliArgs &args);
int runFingerprint(CliContext &context, CliArgs &args);
int runCheck(CliContext &context, CliArgs &args);
int runUpgradeCatalogue(CliContext &context, CliArgs &args);

// The report command draws with Qt Gui: it needs a QGuiApplication (on the
// offscreen platform, so no display is needed), the others do not.
bool cliCommandNeedsGui(const QStringList &arguments);

// Usage lines of the report command.
extern const char reportUsage[];

// Runs the tool with its arguments (without the program name); returns the exit code.
int runCli(const QStringList &arguments);

// Runs a command: a UsageError becomes its message with the usage on stderr
// and ExitUsage; running out of memory (std::bad_alloc) a message and
// ExitBadInput, after everything the command held (temporary files included)
// is let go; any other exception its message on stderr and ExitBadInput.
int runGuarded(CliContext &context, const std::function<int()> &run);

// After a command: whatever it wrote to standard output through context.out
// must have reached it. When a write failed (a full disk, /dev/full, a closed
// pipe), "standard output: REASON" goes to stderr and a code of ExitDone
// becomes ExitBadInput; otherwise code is returned as it is.
int checkStandardOutput(CliContext &context, int code);
