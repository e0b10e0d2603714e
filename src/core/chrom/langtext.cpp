#include "langtext.h"

#include <QStringList>

int LangIndex = 0;

namespace {

QStringList splitLines(const QString &text)
{
    QStringList lines;
    QString current;
    bool pending = false; // a line has started (text or a break seen after it)
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(current);
            current.clear();
            pending = false;
            if (c == QLatin1Char('\r') && i + 1 < text.size()
                && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            current.append(c);
            pending = true;
        }
    }
    if (pending)
        lines.append(current);
    return lines;
}

} // namespace

QString GetLangText(const QString &text)
{
    QString result = text;
    const QStringList lines = splitLines(text);
    if (LangIndex != 1 && LangIndex != 2)
        LangIndex = 1;
    if (LangIndex == 1 && !lines.isEmpty())
        result = lines.at(0);
    if (LangIndex == 2 && lines.size() >= 2)
        result = lines.at(1);
    return result;
}
