// The summary table as CSV for a spreadsheet in a Russian locale, which opens
// it with a double click: UTF-8 with a byte-order mark (without it the text
// would be taken for the system's 8-bit code page), ";" between the fields
// (the "," is the decimal separator there), numbers with the decimal comma,
// dates as dd.mm.yyyy hh:mm:ss, and lines ending in CR LF. A number is written
// with as many digits as it needs to read back exactly, and no more.
//
// A text that begins with "=", "+", "-" or "@" (or a tab or carriage return)
// would be taken by a spreadsheet for a formula: a file or sample named
// "=HYPERLINK(…)" must stay a name. Such a text gets a leading apostrophe,
// which the spreadsheet shows and never evaluates.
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

// A text field as a spreadsheet must read it: as text, never as a formula.
QString text(const QString &value)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!value.isEmpty() && formulaStarts.contains(value.front()))
        return QLatin1Char('\'') + value;
    return value;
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
        runFields << text(fact.text);
    }
    appendLine(out, header);
    for (const SummaryTable::Row &row : rows) {
        QStringList fields{
            text(row.file),
            dateTime(row.analysisDate, row.analysisTime),
            text(row.operatorName),
            text(row.samplePlace),
            text(row.sample),
            text(row.type),
            text(row.closestGrade),
            row.closestNumber > 0 ? QString::number(row.closestNumber) : QString(),
            row.rms ? NumberFormat::formatExact(*row.rms) : QString(),
            QString::number(row.matchCount),
            text(row.otherGrades),
            text(row.status),
            row.sha256,
            text(row.nearestGrade),
            text(row.failedDemands),
        };
        appendLine(out, fields + runFields);
    }
    return out;
}

} // namespace SummaryCsv
