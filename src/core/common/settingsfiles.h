#pragma once

// The files QSettings reads for the program's organisation and application.
namespace SettingsFiles {

// Looks at every settings file QSettings would read, before anything reads
// one. A file that is not a regular file would stop the start (a FIFO without
// a writer blocks the read for ever, a device never ends): the settings of its
// scope are then neither read nor kept this time, and a note on stderr, after
// notePrefix, names the file. Call after the organisation and application
// names are set.
void ignoreUnusable(const char *notePrefix);

} // namespace SettingsFiles
