// The main window's report commands: preview, print and the printer set-up,
// and the print settings dialog they open.
#include "mainactions.h"
#include "tdbmodule.h"
#include "tmainidentform.h"
#include "tprintform.h"
#include "tresultchart.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QTabWidget>

namespace {

// A memo's lines as the reports take them: each followed by a line break.
QString capturedLines(const QPlainTextEdit *memo)
{
    if (!memo || memo->document()->isEmpty())
        return QString();
    return memo->toPlainText() + QLatin1Char('\n');
}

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
    if (m_printForm)
        return m_printForm;
    m_printForm = new TPrintForm(m_db, m_chrom, m_dialogs, this);
    m_printForm->OnDisableGrids = [this] { DisableGrids(); };
    m_printForm->OnEnableGrids = [this] { EnableGrids(); };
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
    dialog.exec();
}

void TMainIdentForm::CapturePrintedTexts()
{
    m_db.SetPrintedOperator(OperatorEdit() ? OperatorEdit()->text() : QString());
    m_db.SetPrintedEnding(capturedLines(EndingMemo()));
    m_db.SetPrintedProbe(capturedLines(ProbaMemo()));
}

void TMainIdentForm::ShowPrintDialog(bool APreviewMode)
{
    CheckBrowseModeAll();
    CapturePrintedTexts();
    TPrintForm &form = *PrintForm();
    // The closest grade of the last identification, for "Наиболее близкий".
    form.SetMinAssRecNo(MinAssRecNo);
    // The reports' graphs show what the window's chart shows: its zoom too.
    form.Reports().GraphView = ResultChart()->ZoomedView();
    form.PrepareToShow(APreviewMode, printPageFor(m_pages->currentIndex()));
    form.exec();
    form.SavePrintSettings();
}
