#include "commands.h"

int runInitDb(CliContext &context, CliArgs &)
{
    context.err << "velmarident: this command is not available yet\n";
    return ExitBadInput;
}
