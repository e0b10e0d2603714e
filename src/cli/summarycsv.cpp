// The summary table as CSV for a spreadsheet in a Russian locale, which opens
// it with a double click: UTF-8 with a byte-order mark (without it the text
// would be taken for the system's 8-bit code page), ";" between the fields
// (the "," is the decimal separator there), numbers with the decimal comma,
// dates as dd.mm.yyyy hh:mm:ss, and lines ending in CR LF.
#include "numberformat.h"
#include "summarytable.h"

namespace SummaryCsv {

namespace {

// A field in double quotes, quotes doubled, where it holds a separator, a
// quote or a line break, or blanks at either end that a reader would drop.
void appendField(QByteArray &out, const QString &text)
{
    const bool quote = text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"'))
                       || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))
                       || (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quote) {
        out += text.toUtf8();
        return;
    }
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    out += '"';
    out += quoted.toUtf8();
    out += '"';
}

void appendLine(QByteArray &out, const QStringList &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ';';
        appendField(out, fields.at(i));
    }
    out += "\r\n";
}

QString dateTime(const QDate &date, const QTime &time)
{
    if (!date.isValid() || !time.isValid())
        return {};
    return date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ')
           + time.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

QByteArray bytes(const std::vector<SummaryTable::Row> &rows, const RunFacts &facts)
{
    QByteArray out("\xEF\xBB\xBF");
    QStringList header = SummaryTable::captions();
    QStringList runFields;
    for (const RunFacts::Fact &fact : facts.captioned()) {
        header << fact.caption;
        runFields << fact.text;
    }
    appendLine(out, header);
    for (const SummaryTable::Row &row : rows) {
        QStringList fields{
            row.file,
            dateTime(row.analysisDate, row.analysisTime),
            row.operatorName,
            row.samplePlace,
            row.sample,
            row.type,
            row.closestGrade,
            row.closestNumber > 0 ? QString::number(row.closestNumber) : QString(),
            row.rms ? NumberFormat::formatGeneral(*row.rms) : QString(),
            QString::number(row.matchCount),
            row.otherGrades,
            row.status,
            row.sha256,
        };
        appendLine(out, fields + runFields);
    }
    return out;
}

} // namespace SummaryCsv
