#include "systemlog.h"

#ifdef Q_OS_UNIX
#include <syslog.h>
#endif

namespace SystemLog {

void write(Level level, const QString &text)
{
#ifdef Q_OS_UNIX
    // Tagged with the executable's own name (syslog's default for no name):
    // velmarident or VelmarIdent2.
    static const bool opened = [] {
        openlog(nullptr, LOG_PID, LOG_USER);
        return true;
    }();
    Q_UNUSED(opened)
    int priority = LOG_INFO;
    switch (level) {
    case Level::Error:
        priority = LOG_ERR;
        break;
    case Level::Warning:
        priority = LOG_WARNING;
        break;
    case Level::Notice:
        priority = LOG_NOTICE;
        break;
    case Level::Info:
        priority = LOG_INFO;
        break;
    }
    QString line = text;
    line.replace(QLatin1Char('\n'), QStringLiteral("; "));
    syslog(priority, "%s", line.toUtf8().constData());
#else
    Q_UNUSED(level)
    Q_UNUSED(text)
#endif
}

} // namespace SystemLog
