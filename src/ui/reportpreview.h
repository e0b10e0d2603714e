#pragma once

#include "exportformats.h"
#include "preparedreport.h"
#include "reportsearch.h"

#include <QDialog>
#include <QPrinter>
#include <functional>

class Dialogs;
class QAction;
class QLabel;
class QLineEdit;
class ReportPageView;
class TExportMod;

// The previewer of a prepared report: its pages as they will print, with
// printing, export to a file in any format of the export module, zoom, text
// search and page navigation. It opens at 100 %. Printing asks for the
// printer first. Pages are drawn as they come into view: the previewer holds
// the report's items, not pictures of its pages, and gives them back when it
// closes.
class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    ReportPreview(PreparedReport AReport, QPrinter &APrinter, Dialogs &dialogs,
                  const TExportMod &AExports, QWidget *parent = nullptr);
    ~ReportPreview() override;

    const PreparedReport &Report() const { return m_report; }
    int PageCount() const;
    // 1-based.
    int CurrentPage() const;
    void ShowPage(int APage);
    // Zoom 100 %: the page at its paper size.
    void ShowActualSize();
    // Shows the page of the next text holding AText (letter case ignored) and
    // marks it; says so when the report holds none. False when none.
    bool FindText(const QString &AText);
    ReportSearch::Hit FoundText() const { return m_found; }

    // Asks for the printer (see AskPrinter) and prints every chosen page.
    void PrintReport();
    // Asks for a file name (proposing the format's name in the last export
    // folder) and writes the report there in AFormat, replacing a file of
    // that name without a question. A name without an ending gets the
    // format's. A progress window counts the pages ("Экспорт: страница N из
    // M"); its «Отмена», like a failed write, keeps the earlier file. A
    // failure is reported.
    void Export(ExportFormat AFormat);
    void ExportPdf() { Export(ExportFormat::Pdf); }

    // Asks which printer a report of APageCount pages goes to; false when the
    // user cancelled. Without it printing goes to the printer as it is.
    std::function<bool(QPrinter &APrinter, int APageCount)> AskPrinter;

    // The report on a printer: the pages the printer's range names (all when
    // none), one printer page each, on the printer's paper within its
    // margins (scaled down where a page would not fit). A printer that writes PDF to a file
    // writes it through the checked save, so a failed write keeps the earlier
    // file. Throws ReportError.
    static void Print(const PreparedReport &AReport, QPrinter &APrinter);

    // The commands, for tests and the screenshots.
    QAction *PrintCommand() const { return m_print; }
    QAction *ExportPdfCommand() const { return m_exportPdf; }
    // The export list, one entry per format, in the module's order.
    const QList<QAction *> &ExportCommands() const { return m_exports; }
    ReportPageView *View() const { return m_view; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Marks the last match on its page.
    void markFound(QPainter &APainter, int APage) const;
    // Scrolls the view to the top of the first page.
    void showTopOfReport();
    void updatePageState();

    PreparedReport m_report;
    QPrinter &m_printer;
    Dialogs &m_dialogs;
    const TExportMod &m_exportMod;
    ReportPageView *m_view = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLineEdit *m_findEdit = nullptr;
    QAction *m_findNext = nullptr;
    QString m_foundText;
    ReportSearch::Hit m_found;
    QAction *m_print = nullptr;
    QAction *m_exportPdf = nullptr;
    QList<QAction *> m_exports;
    QAction *m_first = nullptr;
    QAction *m_prior = nullptr;
    QAction *m_next = nullptr;
    QAction *m_last = nullptr;
};
