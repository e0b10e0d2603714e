#include "commands.h"

int runIdentify(CliContext &context, CliArgs &)
{
    context.err << "velmarident: this command is not available yet\n";
    return ExitBadInput;
}
