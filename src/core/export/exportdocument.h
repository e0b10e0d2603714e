#pragma once

#include "exportformats.h"
#include "pagesource.h"
#include "preparedreport.h"
#include "reportrenderer.h"

#include <QString>
#include <optional>

class TExportMod;

// A report file of any export format, filled page by page as the report
// engine completes the pages. PDF pages are drawn as they come and nothing
// of them is kept. The other formats lay out the whole report at once (a
// sheet's columns, a document's font table, the page pictures' names): their
// pages wait in a temporary file (PageSpool) until commit(), and the writer
// reads them back one at a time.
//
// The file appears only when commit() succeeds; destroyed before, it leaves
// an earlier file as it was. Errors are FileWriteError or ReportError.
class ExportDocument
{
public:
    ExportDocument(const TExportMod &exports, ExportFormat format, const QString &fileName);
    ~ExportDocument();

    ExportDocument(const ExportDocument &) = delete;
    ExportDocument &operator=(const ExportDocument &) = delete;

    void addPage(PreparedPage &&page);
    // Writes what is left and puts the file (or files) in place; returns the
    // number of pages.
    int commit();

private:
    const TExportMod &m_exports;
    ExportFormat m_format;
    QString m_fileName;
    // Begun with the first page, so nothing is created before there is one.
    std::optional<ReportRenderer::PdfDocument> m_pdf;
    std::optional<PageSpool> m_spool;
};
