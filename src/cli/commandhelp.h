#pragma once

// What `velmarident COMMAND --help` shows: the command's usage, its options
// with their meanings, and an example. Empty for a name that is no command.
const char *commandHelp(const char *command);
