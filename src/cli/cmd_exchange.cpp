#include "commands.h"

int runExportType(CliContext &context, CliArgs &)
{
    context.err << "velmarident: this command is not available yet\n";
    return ExitBadInput;
}

int runImportType(CliContext &context, CliArgs &)
{
    context.err << "velmarident: this command is not available yet\n";
    return ExitBadInput;
}
