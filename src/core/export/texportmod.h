#pragma once

#include "exportformats.h"
#include "exportprogress.h"
#include "pagesource.h"
#include "preparedreport.h"

#include <QString>
#include <vector>

// The export module: the formats a prepared report can be saved to from the
// previewer or the command-line tool, and the writing of each. It is made
// once, when the program starts, and lives as long as the program.
//
// Eleven formats are offered. A twelfth, a spreadsheet written by remote-
// controlling a spreadsheet program through the desktop's automation server,
// needs such a server registered on the computer; no system this program
// runs on has one, so the module never offers it.
class TExportMod
{
public:
    TExportMod();

    // The formats of the previewer's export list, in its order.
    const std::vector<ExportFilter> &Filters() const { return m_filters; }

    // Writes the report to AFileName in AFormat, replacing a file of that
    // name without asking. A failure leaves the earlier file (or files, for
    // one picture per page) as it was and throws FileWriteError, naming the
    // file and the reason, or ReportError. Progress is told after each page
    // on the calling thread; when it says stop, Export throws ExportCancelled
    // and the earlier file stays as it was.
    void Export(const PreparedReport &AReport, ExportFormat AFormat, const QString &AFileName,
                const ExportProgress &AProgress = {}) const;
    // The same from pages read one at a time, for every format but PDF,
    // which draws each page as it comes (ExportDocument).
    void Export(const PageSource &APages, ExportFormat AFormat, const QString &AFileName,
                const ExportProgress &AProgress = {}) const;

private:
    std::vector<ExportFilter> m_filters;
};
