// The main window's report commands: preview, print and the printer set-up,
// and the print settings dialog they open.
#include "identificationcontroller.h"
#include "mainactions.h"
#include "printcontroller.h"
#include "tdbmodule.h"
#include "tmainidentform.h"
#include "tprintform.h"
#include "tresultchart.h"
#include "windowgeometry.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QTabWidget>

namespace {

// The dialog's page for a page of the main window; -1 keeps the dialog's own.
int printPageFor(int mainPage)
{
    switch (mainPage) {
    case TMainIdentForm::TypePage:
    case TMainIdentForm::MixPage:
    case TMainIdentForm::ComponentPage:
        return TPrintForm::MixSheet;
    case TMainIdentForm::DividesPage:
    case TMainIdentForm::GraphPage:
    case TMainIdentForm::TabSheet5:
        return TPrintForm::CompareSheet;
    case TMainIdentForm::ResultPage:
        return TPrintForm::ResultSheet;
    default:
        return -1;
    }
}

} // namespace

TPrintForm *TMainIdentForm::PrintForm()
{
    if (!m_printForm)
        m_printForm = new TPrintForm(PrintCommands(), m_dialogs, this);
    return m_printForm;
}

void TMainIdentForm::createPrintCommands()
{
    // The print settings dialog is made when a report command first needs it:
    // its printer loads the print system, which start-up does not wait for.
    m_actions->wire(m_actions->PreviewAction, [this] { PreviewActionExecute(); });
    m_actions->wire(m_actions->PrintAction, [this] { PrintActionExecute(); });
    m_actions->wire(m_actions->PrinterSetupAction, [this] { PrinterSetupActionExecute(); });
}

void TMainIdentForm::PreviewActionExecute()
{
    ShowPrintDialog(true);
}

void TMainIdentForm::PrintActionExecute()
{
    ShowPrintDialog(false);
}

void TMainIdentForm::PrinterSetupActionExecute()
{
    QPrintDialog dialog(&PrintForm()->Printer(), this);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    dialog.setWindowTitle(QStringLiteral("Настройка печати"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    WindowGeometry::showTitleWhole(&dialog);
    dialog.exec();
}

ReportTexts TMainIdentForm::CapturedTexts() const
{
    return {ProbaMemo() ? ProbaMemo()->toPlainText() : QString(),
            OperatorEdit() ? OperatorEdit()->text() : QString(),
            EndingMemo() ? EndingMemo()->toPlainText() : QString()};
}

void TMainIdentForm::ShowPrintDialog(bool APreviewMode)
{
    CheckBrowseModeAll();
    TPrintForm &form = *PrintForm();
    // The texts typed on the conclusion page and the closest grade of the
    // last identification ("Наиболее близкий") go to the reports, whose
    // graphs show what the window's chart shows: its zoom too.
    PrintCommands().prepareReports(CapturedTexts(), ResultChart()->ZoomedView());
    form.PrepareToShow(APreviewMode, printPageFor(m_pages->currentIndex()));
    form.exec();
    form.SavePrintSettings();
}
