#include "reportjob.h"

#include "catalogueerror.h"
#include "cataloguestore.h"
#include "identificationsession.h"
#include "tdbmodule.h"

ReportJob::ReportJob(IdentificationSession &session)
    : m_session(session)
    , m_reports(session.module(), m_switches)
    , m_printing(m_reports, session.chromatogram())
{
}

bool ReportJob::selectType(int typeKey)
{
    return m_session.module().GoToType(typeKey);
}

void ReportJob::takeSession()
{
    m_session.prepareReports(m_printing);
}

PreparedReport ReportJob::prepare(Report report, const PrintSettings &settings)
{
    m_printing.Settings = settings;
    switch (report) {
    case ResultReport:
        return m_printing.PrintResultReport();
    case CompareReport:
        return m_printing.PrintCompareReport();
    case MixReport:
        break;
    }
    return m_printing.PrintMixReport();
}

int ReportJob::prepare(Report report, const PrintSettings &settings, const PageSink &sink)
{
    m_printing.Settings = settings;
    switch (report) {
    case ResultReport:
        return m_printing.PrintResultReport(sink);
    case CompareReport:
        return m_printing.PrintCompareReport(sink);
    case MixReport:
        break;
    }
    return m_printing.PrintMixReport(sink);
}

int ReportJob::prepareFresh(Report report, const PrintSettings &settings, const PageSink &sink,
                            int gradeKey)
{
    TDBModule &module = m_session.module();
    // The grade list is read again inside the view, so another program's
    // replace is wholly in the report or wholly out.
    const CatalogueStore::View view(module.Store());
    module.MixRequery();
    if (report == CompareReport) {
        if (!module.GoToMix(gradeKey))
            throw CatalogueError::rowGone();
        m_session.compareCurrentGrade();
    } else if (report == ResultReport) {
        m_session.identify();
    }
    takeSession();
    return prepare(report, settings, sink);
}
