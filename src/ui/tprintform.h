#pragma once

#include "printcontroller.h"

#include <QDialog>
#include <QPrinter>
#include <functional>

class Dialogs;
class QButtonGroup;
class QGroupBox;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

// The print settings dialog: its three pages choose the catalogue, result or
// comparison report and what it holds; the action button prepares the report
// and previews or prints it, and the dialog stays open for the next one. The
// choices are kept in the settings group "Print" between runs.
//
// The dialog keeps the widgets and the printer that the printer set-up
// chooses; the reports are prepared by the print controller, which holds the
// views still meanwhile, and the dialog previews or prints what it gives.
class TPrintForm : public QDialog
{
    Q_OBJECT

public:
    enum Sheet {
        MixSheet = PrintController::MixReport,
        ResultSheet = PrintController::ResultReport,
        CompareSheet = PrintController::CompareReport,
    };

    TPrintForm(PrintController &print, Dialogs &dialogs, QWidget *parent = nullptr);
    ~TPrintForm() override;

    // Before every opening: the range fields span the grades of the current
    // type, the result and comparison pages show only when there is something
    // to print, the action button follows the mode, the page is chosen (-1
    // keeps the current one; a hidden page gives way to "Сорта") and the
    // stored choices are read.
    void PrepareToShow(bool APreviewMode, int APage);

    bool PreviewMode() const { return m_previewMode; }
    void SetPreviewMode(bool APreviewMode);

    // The choices shown by the controls, and the controls set from choices.
    PrintSettings Settings() const;
    void SetSettings(const PrintSettings &ASettings);
    // The stored choices over the controls (a missing or unreadable value
    // leaves its control as it is); the controls' choices stored.
    void LoadPrintSettings();
    void SavePrintSettings();

    // The range group shows exactly for "Ручной выбор" when the type has grades.
    void PrintTypeSelectClick();
    // The action button: the report of the active page, previewed or printed
    // (the print controller holds the views still and shows an error).
    void BitBtn1Click();
    void PrintMixReport();
    void PrintResultReport();
    void PrintCompareReport();

    PrintController &Commands() const { return m_print; }
    TReportVisibe &Switches() { return m_print.switches(); }
    const TExportMod &Exports() const { return m_print.exports(); }
    TDBReports &Reports() { return m_print.reports(); }
    PrintReports &Printing() { return m_print.printing(); }
    // The printer the reports go to; the printer set-up changes it.
    QPrinter &Printer() { return m_printer; }

    // Asks which printer (pages, copies) a report of APageCount pages goes
    // to; false when the user cancelled. The print dialog unless replaced.
    std::function<bool(QPrinter &APrinter, int APageCount)> AskPrinter;

    // The controls, for the main window and for tests.
    QTabWidget *PageControl() const { return m_pages; }
    QButtonGroup *PrintTypeSelect() const { return m_printTypeSelect; }
    QGroupBox *DiapasonBox() const { return m_diapasonBox; }
    QSpinBox *MixDiapasonStart() const { return m_mixDiapasonStart; }
    QSpinBox *MixDiapasonEnd() const { return m_mixDiapasonEnd; }
    QListWidget *MixDetailBox() const { return m_mixDetailBox; }
    QButtonGroup *ResultPrintTypeSelect() const { return m_resultPrintTypeSelect; }
    QListWidget *ResultDetailBox() const { return m_resultDetailBox; }
    QListWidget *CompareCheckBox() const { return m_compareCheckBox; }
    QPushButton *BitBtn1() const { return m_actionButton; }
    QPushButton *CancelButton() const { return m_cancelButton; }

private:
    QWidget *createMixSheet();
    QWidget *createResultSheet();
    QWidget *createCompareSheet();
    void FormCreate();
    void print(PrintController::Report AReport);
    // Previews or prints a prepared report; AAsk: printing asks for the printer.
    void output(PreparedReport &AReport, bool AAsk);

    PrintController &m_print;
    Dialogs &m_dialogs;
    QPrinter m_printer;
    bool m_previewMode = true;

    QTabWidget *m_pages = nullptr;
    QButtonGroup *m_printTypeSelect = nullptr;
    QGroupBox *m_diapasonBox = nullptr;
    QSpinBox *m_mixDiapasonStart = nullptr;
    QSpinBox *m_mixDiapasonEnd = nullptr;
    QListWidget *m_mixDetailBox = nullptr;
    QButtonGroup *m_resultPrintTypeSelect = nullptr;
    QListWidget *m_resultDetailBox = nullptr;
    QListWidget *m_compareCheckBox = nullptr;
    QPushButton *m_actionButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
