#pragma once

#include <QString>

// The operator's texts of the result and comparison reports: the sample
// description, the operator's name and the conclusion, as typed.
struct ReportTexts {
    QString sample;
    QString operatorName;
    QString conclusion;

    // A multi-line text as the reports print it: every line followed by a
    // line break; nothing stays nothing.
    static QString printedLines(const QString &text);
};
