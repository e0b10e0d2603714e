#pragma once

#include "concentrationgraph.h"
#include "displaysuspension.h"
#include "exportformats.h"
#include "preparedreport.h"
#include "printsettings.h"
#include "reportjob.h"
#include "reporttexts.h"
#include "texportmod.h"

#include <QObject>
#include <functional>
#include <optional>

class Dialogs;
class IdentificationSession;

// The window's report commands without the window: the catalogue, result and
// comparison reports prepared from the print settings over the identification
// session, and a prepared report exported to a file. It owns the report side
// of the program: the report job (the report switches, datasets, templates
// and print functions, which the tool's report command uses too) and the
// export module. The window keeps the print settings dialog, the
// previewer and the printer, and is handed the pages to show or print.
//
// While a report is prepared and shown, the database module's views and the
// window's identification grids (a DisplayControls the window hands over with
// holdWhilePrinting) are held still, and come back however the report ended.
// Every failure is shown through Dialogs here.
class PrintController : public QObject
{
    Q_OBJECT

public:
    // The reports, by the print settings dialog's pages.
    enum Report {
        MixReport = ReportJob::MixReport,
        ResultReport = ReportJob::ResultReport,
        CompareReport = ReportJob::CompareReport
    };
    // Shows or prints a prepared report; askPrinter: printing asks which
    // printer first (every report but the comparison).
    // The report is the output's to keep (the previewer takes it over).
    using Output = std::function<void(PreparedReport &report, bool askPrinter)>;

    // Made at start, before the window: holds no display of its own until
    // one is handed over.
    PrintController(IdentificationSession &session, Dialogs &dialogs, QObject *parent = nullptr);
    PrintController(IdentificationSession &session, Dialogs &dialogs, DisplayControls &grids,
                    QObject *parent = nullptr);
    ~PrintController() override;

    // The display held still, besides the module's views, while a report is
    // prepared and shown (the window's identification grids); nullptr: none.
    void holdWhilePrinting(DisplayControls *grids);

    // Before the print settings open: the texts typed for the reports go to
    // the session, which hands them and its closest grade to the print
    // functions; the graphs show the window's chart zoom (none: all data).
    void prepareReports(const ReportTexts &texts, std::optional<GraphRanges> graphView = {});

    // What there is to print: the grades of the current type, matching grades
    // (the result report), a chromatogram's components (the comparison).
    int gradeCount() const;
    bool hasResults() const;
    bool hasComparison() const;

    // Prepares a report with these settings and hands it to output, the
    // views held meanwhile. A report that cannot be prepared is shown as an
    // error and reaches no output; false then.
    bool print(Report report, const PrintSettings &settings, const Output &output);

    // Asks for a file of the format and writes the report there, replacing a
    // file of that name without a question; nothing when the user cancels.
    // The dialog opens in the folder of the last export (the settings'
    // Export/Folder) with the format's proposed name. A name without an
    // ending gets the format's. A failure is shown, and the earlier file
    // stays as it was; so does a stop asked for through progress. True when
    // written.
    bool exportReport(const PreparedReport &report, ExportFormat format,
                      const ExportProgress &progress = {});
    // The same without the print controller (the previewer of a report
    // prepared elsewhere).
    static bool exportReport(Dialogs &dialogs, const TExportMod &exports,
                             const PreparedReport &report, ExportFormat format,
                             const ExportProgress &progress = {});
    // The folder the export dialogs open in: the last one exported to, else
    // the working folder.
    static QString exportFolder();

    // Told as each page of a report is begun while it is prepared: the page
    // and the page count (0 while the pages are first counted). Answering
    // false stops preparing: the report is neither shown nor printed, and
    // print() returns false without a message.
    void setPreparing(std::function<bool(int page, int pages)> preparing)
    {
        m_preparing = std::move(preparing);
    }

    // How a stale result is computed again before it is printed: the
    // window's own calculation (with its grids held); by default the
    // session's identification followed by the current grade's comparison.
    void setRecalculation(std::function<void()> recalculate)
    {
        m_recalculate = std::move(recalculate);
    }
    // Before a result or comparison report: the catalogue's revision is read
    // again; a result computed against another revision or another type is
    // either computed again (the user agrees, once) or not printed. True
    // when what would be printed is current.
    bool ensureCurrentResult();

    IdentificationSession &session() const { return m_session; }
    TReportVisibe &switches() { return m_job.switches(); }
    TDBReports &reports() { return m_job.reports(); }
    PrintReports &printing() { return m_job.printing(); }
    const TExportMod &exports() const { return m_exports; }

private:
    IdentificationSession &m_session;
    Dialogs &m_dialogs;
    // Stands for "no display" until the window hands one over.
    class NoDisplay final : public DisplayControls
    {
    public:
        void disableControls() override {}
        void enableControls() override {}
    };
    NoDisplay m_noDisplay;
    DisplayControls *m_grids = &m_noDisplay;
    TExportMod m_exports;
    ReportJob m_job;
    std::function<void()> m_recalculate;
    std::function<bool(int page, int pages)> m_preparing;
};
