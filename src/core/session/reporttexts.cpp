#include "reporttexts.h"

QString ReportTexts::printedLines(const QString &text)
{
    return text.isEmpty() ? QString() : text + QLatin1Char('\n');
}
