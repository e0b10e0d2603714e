#include "climessages.h"

namespace CliMessages {

QStringList shownLines(const QString &message)
{
    // A statement freed after its connection broke: the error that broke it
    // is the command's message already.
    if (message.startsWith(QLatin1String("Unable to free statement")))
        return {};
    QStringList shown;
    for (const QString &line : message.split(QLatin1Char('\n'))) {
        const QString kept = line.trimmed();
        if (!kept.isEmpty())
            shown << kept;
    }
    return shown;
}

} // namespace CliMessages
