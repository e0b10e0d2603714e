#pragma once

#include "comparisonsnapshot.h"
#include "preparedreport.h"
#include "printsettings.h"
#include "reportengine.h"

#include <QStringList>

struct IdentificationResult;
class ReportTemplate;
class SwitchDataset;
class TChromModule;
class TDBReports;

// Configures the three reports from the print settings and prepares them: the
// work behind the print settings dialog's action button, shared by the window
// (which previews or prints the pages) and the command-line tool (which writes
// them to PDF). Every function throws ReportError when the report cannot be
// prepared; the cursors are put back in every case.
//
// Each report comes as a whole (the previewer shows any page) or page by page
// into a sink as the pages are complete (a file of any length is written in
// the memory of one page); the page-by-page forms return the page count.
class PrintReports
{
public:
    using PageSink = ReportEngine::PageSink;

    PrintReports(TDBReports &reports, const TChromModule &chrom);

    PrintSettings Settings;
    // Told as each page of a report is begun (see ReportEngine::Progress);
    // an exception from it ends the report, the cursors put back.
    ReportEngine::Progress Progress;
    // 1-based row in ResultTable of the grade with the smallest deviation,
    // which "Наиболее близкий" prints: the identification session's closest
    // grade as it handed it over (IdentificationSession::prepareReports);
    // NoClosestGrade until then and when nothing matched.
    int MinAssRecNo() const { return m_minAssRecNo; }
    void SetMinAssRecNo(int ARecNo) { m_minAssRecNo = ARecNo; }
    // The identification the result report prints (the session's, handed
    // over with the closest grade): each grade printed with the rows it was
    // judged by then, not compared again. nullptr: compared at printing.
    void SetResult(const IdentificationResult *AResult) { m_result = AResult; }
    const IdentificationResult *Result() const { return m_result; }
    // What the result and comparison reports name in their footers (the
    // type, concentration source, analysis time, program version and the
    // chromatogram's file and digest), one "Caption: text" each; the
    // catalogue and revision are printed beside the page numbers.
    void SetFacts(QStringList AFacts) { m_facts = std::move(AFacts); }
    const QStringList &Facts() const { return m_facts; }

    // The catalogue report of the current type over the chosen grades. The
    // type and grade current before are current again afterwards, found by
    // their keys.
    PreparedReport PrintMixReport();
    int PrintMixReport(const PageSink &ASink);
    // The matching grades in the chosen range, each with its comparison and
    // graph. Each grade is compared once, before preparing, into the snapshot
    // the report prints. ResultTable, the grade cursor and the comparison of
    // the current grade are as they were afterwards.
    PreparedReport PrintResultReport();
    int PrintResultReport(const PageSink &ASink);
    // The chromatogram against the grade at the grade cursor, as compared
    // last (InDB). Moves nothing.
    PreparedReport PrintCompareReport();
    int PrintCompareReport(const PageSink &ASink);

    // The sample, conclusion and operator texts of a report, and the sample
    // switch (on when the sample holds more than blanks and line breaks).
    void SetReportTexts(ReportTemplate &AReport);
    static void SetSwitch(SwitchDataset &ASwitch, bool AOn);

private:
    ComparisonSnapshot newSnapshot() const;
    // The grades the result report prints: rows of ResultTable, 0-based.
    std::vector<int> resultRows() const;

    TDBReports &m_reports;
    const TChromModule &m_chrom;
    int m_minAssRecNo = NoClosestGrade;
    const IdentificationResult *m_result = nullptr;
    QStringList m_facts;
};
