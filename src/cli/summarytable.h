#pragma once

#include "fileoutcome.h"
#include "runfacts.h"

#include <QString>
#include <QStringList>
#include <vector>

// The summary table of a batch: one row per file, for the person who hands
// on the day's results. The rows are kept until the batch is done and then
// written at once, as CSV or XLSX by the file's extension, through the checked
// save: a failed write leaves the earlier file as it was.
class SummaryTable
{
public:
    enum class Format { Csv, Xlsx };
    // The format of a file name; nothing for another extension.
    static std::optional<Format> formatOf(const QString &path);

    // The captions of the columns of every row, in order.
    static QStringList captions();

    struct Row {
        QString file;
        QDate analysisDate; // invalid when the file holds no valid time
        QTime analysisTime;
        QString operatorName;
        QString samplePlace;
        QString sample;
        QString type;
        QString closestGrade;  // empty when none
        int closestNumber = 0; // "№ сорта"; 0 when none
        std::optional<double> rms;
        int matchCount = 0;
        QString otherGrades; // joined by "; "
        QString status;
        QString sha256;
        // No grade matches: the nearest grade and the demands it fails.
        QString nearestGrade;
        QString failedDemands; // the operator's words, joined by "; "
    };
    static Row rowOf(const FileOutcome &outcome);

    void add(const FileOutcome &outcome) { m_rows.push_back(rowOf(outcome)); }
    const std::vector<Row> &rows() const { return m_rows; }

    // Throws FileWriteError (the earlier file kept) when it cannot be written.
    void write(const QString &path, const RunFacts &facts) const;

private:
    std::vector<Row> m_rows;
};

// The two writers; both throw FileWriteError.
namespace SummaryCsv {
QByteArray bytes(const std::vector<SummaryTable::Row> &rows, const RunFacts &facts);
}
namespace SummaryXlsx {
void write(const QString &path, const std::vector<SummaryTable::Row> &rows, const RunFacts &facts);
}
