#pragma once

#include <QString>
#include <QStringList>

// What the tool makes of the messages that reach Qt's message log: Qt's own
// warnings, the SQL drivers' and the server's notices.
namespace CliMessages {

// The lines of a logged message to show on stderr (each to be written after
// the tool's prefix): without trailing blanks and empty lines, and none for
// the drivers' clean-up noise that only repeats a failure the command reports
// itself ("Unable to free statement" after a lost connection).
QStringList shownLines(const QString &message);

} // namespace CliMessages
