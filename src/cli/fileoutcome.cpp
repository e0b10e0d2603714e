#include "fileoutcome.h"

QString FileOutcome::statusText() const
{
    switch (status) {
    case Status::Graded:
        return QStringLiteral("ok");
    case Status::NoGrade:
        return QStringLiteral("Подходящих сортов нет");
    case Status::Unusable:
        break;
    }
    return detail.isEmpty() ? error : error + QStringLiteral(": ") + detail;
}

const char *FileOutcome::statusWord() const
{
    switch (status) {
    case Status::Graded:
        return "graded";
    case Status::NoGrade:
        return "no_grade";
    case Status::Unusable:
        break;
    }
    return "unusable";
}

QString FileOutcome::isoAnalysisTime() const
{
    if (!analysisDate.isValid() || !analysisTime.isValid())
        return {};
    return analysisDate.toString(Qt::ISODate) + QLatin1Char('T')
           + analysisTime.toString(QStringLiteral("HH:mm:ss"));
}
