#include "reportexpressions.h"

#include "reportdataset.h"

QString ReportExpressions::evaluate(const QString &text, const DisplayFormat &format) const
{
    QString result;
    result.reserve(text.size());
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), pos);
        if (open < 0) {
            result += QStringView(text).mid(pos);
            break;
        }
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) {
            result += QStringView(text).mid(pos);
            break;
        }
        result += QStringView(text).mid(pos, open - pos);
        QString value;
        if (this->value(text.mid(open + 1, close - open - 1), format, value))
            result += value;
        else
            result += QStringView(text).mid(open, close - open + 1);
        pos = close + 1;
    }
    return result;
}

bool ReportExpressions::value(const QString &expression, const DisplayFormat &format,
                              QString &result) const
{
    // Alias."Field"
    const qsizetype dot = expression.indexOf(QLatin1String(".\""));
    if (dot > 0 && expression.endsWith(QLatin1Char('"'))) {
        const ReportDataset *dataset = datasets.value(expression.left(dot));
        if (!dataset)
            return false;
        const QString field = expression.mid(dot + 2, expression.size() - dot - 3);
        const QVariant value = dataset->currentRow() >= 0 ? dataset->value(field) : QVariant();
        result = format.apply(value);
        return true;
    }
    if (expression == QLatin1String("Line")) {
        result = QString::number(line);
        return true;
    }
    if (expression.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0) {
        result = preparedAt.toString(QStringLiteral("dd.MM.yyyy"));
        return true;
    }
    if (expression.compare(QLatin1String("TIME"), Qt::CaseInsensitive) == 0) {
        result = preparedAt.toString(QStringLiteral("HH:mm:ss"));
        return true;
    }
    if (expression == QLatin1String("PAGE#")) {
        result = QString::number(page);
        return true;
    }
    if (expression == QLatin1String("TOTALPAGES")) {
        result = QString::number(totalPages);
        return true;
    }
    if (variables) {
        if (const auto it = variables->constFind(expression); it != variables->constEnd()) {
            result = *it;
            return true;
        }
    }
    return false;
}
