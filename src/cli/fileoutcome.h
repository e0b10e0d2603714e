#pragma once

#include "identtables.h"
#include "nearmiss.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <vector>

// What identify found out about one file of a batch: the facts of its header,
// the grades it matches, or why it could not be used. Every output of the
// batch (the text table, the JSON lines, the summary table) is written from it.
struct FileOutcome {
    enum class Status { Graded, NoGrade, Unusable };

    QString file;      // as given
    QByteArray sha256; // hex; empty when the file could not be read

    Status status = Status::Unusable;
    // Unusable only: a short stable word, the message without the file name
    // and, when known, the reason.
    QString code;
    QString error;
    QString detail;

    // From the header, when it could be read.
    bool headerRead = false;
    QString format;     // "chr", "andi" or "csv": the reader that took the file
    QDate analysisDate; // invalid when the file holds no valid time
    QTime analysisTime;
    QString operatorName;
    QString samplePlace;
    QString sample;

    QString type; // the type compared with; with --type all the one that fits best
    // With --type all: the other types whose closest grade is exactly as close.
    QStringList tiedTypes;
    int conc = 1;
    // The matching grades in the order of the grade list, and the closest
    // one's 1-based row in it: the identification session's closest grade
    // for this file (NoClosestGrade when none matches).
    std::vector<ResultRow> matches;
    int closest = NoClosestGrade;
    // When no grade matches: the grades nearest to matching, nearest first,
    // with the demands they fail.
    std::vector<NearMiss::NearGrade> nearest;
    // With one type asked for and no grade of it matching: the other types
    // of the catalogue that have a matching grade, in the order of the types,
    // each with its closest grade.
    struct FittingType {
        QString type;
        ResultRow closest;
    };
    std::vector<FittingType> fittingTypes;

    const ResultRow *closestMatch() const
    {
        return closest != NoClosestGrade && closest > 0 && std::size_t(closest) <= matches.size()
                   ? &matches[std::size_t(closest - 1)]
                   : nullptr;
    }
    // "ok", "Подходящих сортов нет", or the error with its reason.
    QString statusText() const;
    // "graded", "no_grade" or "unusable".
    const char *statusWord() const;
    // The analysis time as ISO 8601 without a zone, empty when there is none.
    QString isoAnalysisTime() const;
};
