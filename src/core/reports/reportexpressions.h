#pragma once

#include "displayformat.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>

class ReportDataset;

// Evaluates the bracketed expressions of a template text: [Alias."Field"]
// (a field of the dataset's current row, printed in the cell's format),
// [Line], [DATE]/[Date], [TIME]/[Time], [PAGE#], [TOTALPAGES] and report
// variables. The values put in are never evaluated again, and a bracket that
// names nothing known prints as it stands.
class ReportExpressions
{
public:
    QHash<QString, ReportDataset *> datasets; // by alias
    const QMap<QString, QString> *variables = nullptr;
    QDateTime preparedAt;
    int line = 0;
    int page = 0;
    int totalPages = 0;

    QString evaluate(const QString &text, const DisplayFormat &format) const;

private:
    bool value(const QString &expression, const DisplayFormat &format, QString &result) const;
};
