#pragma once

#include "preparedreport.h"
#include "printreports.h"
#include "printsettings.h"
#include "tdbreports.h"
#include "treportvisibe.h"

class IdentificationSession;

// The reports of an identification session: it owns the report switches, the
// report datasets and templates and the print functions, and prepares the
// catalogue, result and comparison reports from print settings, as a whole
// (to preview or print) or page by page into a sink (to write a file of any
// length in the memory of one page). The window's print controller and the
// tool's report command both prepare their reports through one of these, so
// the two front ends print the same pages. It shows nothing: every function
// throws ReportError or CatalogueError.
class ReportJob
{
public:
    // The reports, by the print settings dialog's pages.
    enum Report { MixReport = 0, ResultReport = 1, CompareReport = 2 };
    using PageSink = PrintReports::PageSink;

    explicit ReportJob(IdentificationSession &session);
    ReportJob(const ReportJob &) = delete;
    ReportJob &operator=(const ReportJob &) = delete;

    // The reports are of the type with the key (the catalogue report lists
    // its grades). False when the catalogue has no such type.
    bool selectType(int typeKey);

    // The session's texts and closest grade to the print functions: what a
    // result or comparison report prints.
    void takeSession();

    // The report as the session and the module's lists stand now.
    PreparedReport prepare(Report report, const PrintSettings &settings);
    int prepare(Report report, const PrintSettings &settings, const PageSink &sink);

    // The result report of a fresh identification, or the comparison report
    // of the grade with the key (CompareReport), computed and printed in one
    // view of the catalogue: the grades compared and the grades printed are
    // the same, whatever another program commits meanwhile. Throws
    // CatalogueError::rowGone() when the grade is no longer in the list.
    int prepareFresh(Report report, const PrintSettings &settings, const PageSink &sink,
                     int gradeKey = 0);

    IdentificationSession &session() const { return m_session; }
    TReportVisibe &switches() { return m_switches; }
    TDBReports &reports() { return m_reports; }
    PrintReports &printing() { return m_printing; }

private:
    IdentificationSession &m_session;
    TReportVisibe m_switches;
    TDBReports m_reports;
    PrintReports m_printing;
};
