/*
 * Sends an export to the writer for the chosen format, from either a whole prepared report or
 * pages read one at a time. Both overloads refuse a report without pages before any writer is
 * called. Each case then passes the report, the file name and the progress to its format's writer.
 * BMP, JPEG and GIF share one writer, which is also given the format. PDF is drawn here page by
 * page from a prepared report, and the page-source overload refuses it.
 */
#include "texportmod.h"

#include "htmlexport.h"
#include "odfexport.h"
#include "pagepictures.h"
#include "reporterror.h"
#include "reportrenderer.h"
#include "rtfexport.h"
#include "spreadsheetmlexport.h"
#include "tiffexport.h"
#include "xlsxexport.h"

// The filter list is fixed when the module is made, and Filters() returns this same vector for the
// object's whole life.
TExportMod::TExportMod()
    : m_filters(ExportFormats::all())
{
}

void TExportMod::Export(const PreparedReport &AReport, ExportFormat AFormat,
                        const QString &AFileName, const ExportProgress &AProgress) const
{
    // This check comes before the switch, so an empty report reaches no writer and no file is
    // created or replaced.
    if (AReport.pageCount() == 0)
        throw ReportError(QStringLiteral("В отчете нет страниц"));
    switch (AFormat) {
    case ExportFormat::Pdf: {
        ReportRenderer::PdfDocument pdf(AFileName);
        // Progress counts from one. For a three-page report the calls are pageDone(1, 3),
        // pageDone(2, 3) and pageDone(3, 3). A stop thrown from pageDone leaves commit()
        // unreached.
        for (int page = 0; page < AReport.pageCount(); ++page) {
            pdf.addPage(AReport.pages[std::size_t(page)]);
            AProgress.pageDone(page + 1, AReport.pageCount());
        }
        // The document only becomes the target when commit() runs, after every page has been
        // added.
        pdf.commit();
        break;
    }
    case ExportFormat::Rtf:
        RtfExport::write(AReport, AFileName, AProgress);
        break;
    case ExportFormat::Html:
        HtmlExport::write(AReport, AFileName, AProgress);
        break;
    case ExportFormat::Odt:
        OdfExport::writeText(AReport, AFileName, AProgress);
        break;
    case ExportFormat::Ods:
        OdfExport::writeSpreadsheet(AReport, AFileName, AProgress);
        break;
    case ExportFormat::SpreadsheetXml:
        SpreadsheetMlExport::write(AReport, AFileName, AProgress);
        break;
    case ExportFormat::Xlsx:
        XlsxExport::write(AReport, AFileName, AProgress);
        break;
    // The three picture formats go to one writer, which picks the encoding from AFormat.
    case ExportFormat::Bmp:
    case ExportFormat::Jpeg:
    case ExportFormat::Gif:
        PagePictures::write(AReport, AFormat, AFileName, AProgress);
        break;
    case ExportFormat::Tiff:
        TiffExport::write(AReport, AFileName, AProgress);
        break;
    }
}

void TExportMod::Export(const PageSource &APages, ExportFormat AFormat, const QString &AFileName,
                        const ExportProgress &AProgress) const
{
    if (APages.pageCount() == 0)
        throw ReportError(QStringLiteral("В отчете нет страниц"));
    switch (AFormat) {
    case ExportFormat::Rtf:
        RtfExport::write(APages, AFileName, AProgress);
        break;
    case ExportFormat::Html:
        HtmlExport::write(APages, AFileName, AProgress);
        break;
    case ExportFormat::Odt:
        OdfExport::writeText(APages, AFileName, AProgress);
        break;
    case ExportFormat::Ods:
        OdfExport::writeSpreadsheet(APages, AFileName, AProgress);
        break;
    case ExportFormat::SpreadsheetXml:
        SpreadsheetMlExport::write(APages, AFileName, AProgress);
        break;
    case ExportFormat::Xlsx:
        XlsxExport::write(APages, AFileName, AProgress);
        break;
    case ExportFormat::Bmp:
    case ExportFormat::Jpeg:
    case ExportFormat::Gif:
        PagePictures::write(APages, AFormat, AFileName, AProgress);
        break;
    case ExportFormat::Tiff:
        TiffExport::write(APages, AFileName, AProgress);
        break;
    // This overload has no page-at-a-time PDF writer, so the format is refused here. The
    // empty-report check above still runs first.
    case ExportFormat::Pdf:
        throw ReportError(QStringLiteral("Формат не пишется по страницам"));
    }
}
