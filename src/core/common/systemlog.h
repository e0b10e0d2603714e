#pragma once

#include <QString>

// The system log (syslog(3); on a systemd machine the journal takes it in):
// what IT looks for after the fact, apart from what the user is shown:
// refusals and failures, catalogue upgrades, imports. Each entry is one line,
// tagged with the program's name and process id, in the user facility.
namespace SystemLog {

enum class Level { Error, Warning, Notice, Info };

// Writes one entry; line breaks of the text become "; ". Never fails.
void write(Level level, const QString &text);

inline void error(const QString &text)
{
    write(Level::Error, text);
}
inline void warning(const QString &text)
{
    write(Level::Warning, text);
}
inline void notice(const QString &text)
{
    write(Level::Notice, text);
}
inline void info(const QString &text)
{
    write(Level::Info, text);
}

} // namespace SystemLog
