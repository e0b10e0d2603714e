/*
 * Builds a settings dialog of three tab pages and turns a click on its action button into a report
 * of the active page. The controls are the only store of choices: Settings reads them into a
 * PrintSettings, and SetSettings writes one back. LoadPrintSettings and SavePrintSettings move the
 * choices to and from storage through those two methods. PrepareToShow sets the spin box ranges,
 * tab visibility and mode, then reads the stored choices. print hands the current settings to the
 * controller with a progress callback and a completion callback, and output either previews the
 * prepared report or sends it to m_printer, asking through AskPrinter when needed.
 */
#include "tprintform.h"

#include "dialogs.h"
#include "reportpreview.h"
#include "reportpreviewprogress.h"
#include "windowfont.h"
#include "windowgeometry.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shared by the result and comparison pages. Its four rows match the ticks<4> and setTicks reads
// in Settings and SetSettings, so another row here would not be stored unless those change too.
const QStringList DetailItems{
    QStringLiteral("Концентрация в исследуемой смеси"),
    QStringLiteral("Сравнительный график концентраций"),
    QStringLiteral("Заключение"),
    QStringLiteral("Оператор"),
};

// A radio group: the buttons in a box, identified by their item index.
QGroupBox *radioGroup(const QString &title, const QStringList &items, QButtonGroup *&group,
                      QWidget *owner)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    // The group belongs to owner, because a QButtonGroup is not a widget and cannot be a child of
    // the box. The id passed to addButton is the item index, which checkedId later returns.
    group = new QButtonGroup(owner);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i]);
        group->addButton(button, i);
        layout->addWidget(button);
    }
    // Keeps the buttons together at the top when the box is stretched taller than they need.
    layout->addStretch(1);
    return box;
}

// A check list: one checkable row per item.
QListWidget *checkList(const QStringList &items, const QString &name)
{
    auto *list = new QListWidget;
    list->setObjectName(name);
    for (const QString &text : items) {
        auto *item = new QListWidgetItem(text, list);
        // User-checkable rows toggle on a click. Every row starts unchecked until SetSettings
        // overwrites it.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

QGroupBox *detailGroup(QListWidget *list)
{
    auto *box = new QGroupBox(QStringLiteral("Детализация"));
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(list);
    return box;
}

// Reads the first N rows, so the list must have at least N items, because item() gives null past
// the end. The mix list uses N = 3 and the shared lists use N = 4.
template <std::size_t N> std::array<bool, N> ticks(const QListWidget *list)
{
    std::array<bool, N> result{};
    for (std::size_t i = 0; i < N; ++i)
        result[i] = list->item(int(i))->checkState() == Qt::Checked;
    return result;
}

// Writes the first N rows, with the same row-count precondition as ticks.
template <std::size_t N> void setTicks(QListWidget *list, const std::array<bool, N> &values)
{
    for (std::size_t i = 0; i < N; ++i)
        list->item(int(i))->setCheckState(values[i] ? Qt::Checked : Qt::Unchecked);
}

// The stored index is clamped, so -1 selects item 0 and a value past LastRangeItem selects the
// last one. A group with fewer buttons returns null and nothing is checked. Checking one button in
// the exclusive group unchecks the others.
void selectItem(QButtonGroup *group, int item)
{
    if (QAbstractButton *button = group->button(std::clamp(item, 0, PrintSettings::LastRangeItem)))
        button->setChecked(true);
}

} // namespace

TPrintForm::TPrintForm(PrintController &print, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_print(print)
    , m_dialogs(dialogs)
    , m_printer(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("PrintForm"));
    setWindowTitle(QStringLiteral("Настройка печати"));
    // Gives a title bar with only a close button. Together with the setFixedSize below, the dialog
    // cannot be resized.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setFont(WindowFont::font(11));

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pages->addTab(createMixSheet(), QStringLiteral("Сорта"));
    m_pages->addTab(createResultSheet(), QStringLiteral("Результаты"));
    m_pages->addTab(createCompareSheet(), QStringLiteral("Сравнение"));

    m_actionButton = new QPushButton(QStringLiteral("Просмотр"));
    m_actionButton->setObjectName(QStringLiteral("BitBtn1"));
    m_actionButton->setDefault(true);
    m_actionButton->setFixedSize(75, 25);
    connect(m_actionButton, &QPushButton::clicked, this, &TPrintForm::BitBtn1Click);
    m_cancelButton = new QPushButton(QStringLiteral("Отмена"));
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_cancelButton->setFixedSize(75, 25);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 6, 0, 10);
    buttons->addStretch(1);
    buttons->addWidget(m_actionButton);
    buttons->addSpacing(6);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    // At least the designed 266 x 238, larger where the fonts or the title
    // need it; never larger than the screen.
    setFixedSize(sizeHint()
                     .expandedTo(QSize(std::max(266, WindowGeometry::titleWidth(this)), 238))
                     .boundedTo(WindowGeometry::available(this)));

    // The default question is the standard print dialog, limited to pages 1 to APageCount. An
    // empty report still gets a valid range, so 0 pages gives 1 to 1. It returns true only on
    // Accept.
    AskPrinter = [this](QPrinter &APrinter, int APageCount) {
        QPrintDialog dialog(&APrinter, this);
        dialog.setMinMax(1, std::max(1, APageCount));
        WindowGeometry::showTitleWhole(&dialog);
        return dialog.exec() == QDialog::Accepted;
    };

    // Runs last because it sets every control created above.
    FormCreate();
}

TPrintForm::~TPrintForm() = default;

QWidget *TPrintForm::createMixSheet()
{
    auto *sheet = new QWidget;
    QGroupBox *range = radioGroup(
        QStringLiteral("Диапазон печати"),
        {QStringLiteral("Только выбранный"), QStringLiteral("Все"), QStringLiteral("Ручной выбор")},
        m_printTypeSelect, this);
    // idToggled fires for the button being unchecked and again for the one being checked, so
    // filtering on checked runs the handler once per change.
    connect(m_printTypeSelect, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            PrintTypeSelectClick();
    });

    m_diapasonBox = new QGroupBox(QStringLiteral("Диапазон"));
    m_diapasonBox->setObjectName(QStringLiteral("DiapasonBox"));
    m_diapasonBox->setFixedWidth(121);
    m_mixDiapasonStart = new QSpinBox;
    m_mixDiapasonStart->setObjectName(QStringLiteral("MixDiapasonStart"));
    m_mixDiapasonEnd = new QSpinBox;
    m_mixDiapasonEnd->setObjectName(QStringLiteral("MixDiapasonEnd"));
    // Starts at 1 to 1 until PrepareToShow knows how many grades there are.
    for (QSpinBox *field : {m_mixDiapasonStart, m_mixDiapasonEnd})
        field->setRange(1, 1);
    auto *fields = new QFormLayout(m_diapasonBox);
    fields->addRow(QStringLiteral("Начало"), m_mixDiapasonStart);
    fields->addRow(QStringLiteral("Конец"), m_mixDiapasonEnd);

    auto *top = new QHBoxLayout;
    top->addWidget(range, 1);
    top->addWidget(m_diapasonBox, 0, Qt::AlignTop);

    m_mixDetailBox = checkList({QStringLiteral("Описание типа"), QStringLiteral("Описание сорта"),
                                QStringLiteral("Список компонентов")},
                               QStringLiteral("MixDetailBox"));
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top, 1);
    layout->addWidget(detailGroup(m_mixDetailBox), 1);
    return sheet;
}

QWidget *TPrintForm::createResultSheet()
{
    auto *sheet = new QWidget;
    QGroupBox *range = radioGroup(QString(),
                                  {QStringLiteral("Наиболее близкий"),
                                   QStringLiteral("Все совпадающие"), QStringLiteral("Выбранный")},
                                  m_resultPrintTypeSelect, this);
    m_resultDetailBox = checkList(DetailItems, QStringLiteral("ResultDetailBox"));
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(range);
    layout->addWidget(detailGroup(m_resultDetailBox), 1);
    return sheet;
}

QWidget *TPrintForm::createCompareSheet()
{
    auto *sheet = new QWidget;
    m_compareCheckBox = checkList(DetailItems, QStringLiteral("CompareCheckBox"));
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(detailGroup(m_compareCheckBox));
    layout->addStretch(1);
    return sheet;
}

void TPrintForm::FormCreate()
{
    SetPreviewMode(true);
    SetSettings(PrintSettings());
    PrintTypeSelectClick();
}

void TPrintForm::SetPreviewMode(bool APreviewMode)
{
    m_previewMode = APreviewMode;
    m_actionButton->setText(APreviewMode ? QStringLiteral("Просмотр") : QStringLiteral("Печать"));
}

PrintSettings TPrintForm::Settings() const
{
    PrintSettings settings;
    // checkedId is -1 when no button is checked, and max turns that into item 0.
    settings.PrintTypeSelect = std::max(0, m_printTypeSelect->checkedId());
    settings.MixDetailBox = ticks<3>(m_mixDetailBox);
    settings.ResultPrintTypeSelect = std::max(0, m_resultPrintTypeSelect->checkedId());
    settings.ResultDetailBox = ticks<4>(m_resultDetailBox);
    settings.CompareCheckBox = ticks<4>(m_compareCheckBox);
    settings.MixDiapasonStart = m_mixDiapasonStart->value();
    settings.MixDiapasonEnd = m_mixDiapasonEnd->value();
    return settings;
}

void TPrintForm::SetSettings(const PrintSettings &ASettings)
{
    selectItem(m_printTypeSelect, ASettings.PrintTypeSelect);
    setTicks(m_mixDetailBox, ASettings.MixDetailBox);
    selectItem(m_resultPrintTypeSelect, ASettings.ResultPrintTypeSelect);
    setTicks(m_resultDetailBox, ASettings.ResultDetailBox);
    setTicks(m_compareCheckBox, ASettings.CompareCheckBox);
    // setValue clamps to the current spin range, so a stored end of 9 with 5 grades becomes 5.
    m_mixDiapasonStart->setValue(ASettings.MixDiapasonStart);
    m_mixDiapasonEnd->setValue(ASettings.MixDiapasonEnd);
    // Checking a button that is already checked emits no idToggled, so the range box visibility is
    // refreshed here explicitly.
    PrintTypeSelectClick();
}

void TPrintForm::LoadPrintSettings()
{
    // Starting from the controls' own choices, a value that is missing or not
    // a whole number leaves its control as it is.
    PrintSettings settings = Settings();
    ::LoadPrintSettings(settings);
    SetSettings(settings);
}

void TPrintForm::SavePrintSettings()
{
    ::SavePrintSettings(Settings());
}

void TPrintForm::PrintTypeSelectClick()
{
    // With no grades the fields only span 1 to 1, so the box stays hidden even for item 2.
    const bool hasGrades = m_print.gradeCount() > 0;
    m_diapasonBox->setVisible(m_printTypeSelect->checkedId() == 2 && hasGrades);
}

void TPrintForm::PrepareToShow(bool APreviewMode, int APage)
{
    // With 5 grades both fields span 1 to 5 and default to 1 and 5. With 0 grades both fields are
    // 1.
    const int grades = m_print.gradeCount();
    for (QSpinBox *field : {m_mixDiapasonStart, m_mixDiapasonEnd})
        field->setRange(1, std::max(1, grades));
    m_mixDiapasonStart->setValue(1);
    m_mixDiapasonEnd->setValue(std::max(1, grades));

    // Tab indexes are the Sheet values, which equal the controller's Report values, so the tab
    // order in the constructor must follow that enum.
    m_pages->setTabVisible(ResultSheet, m_print.hasResults());
    m_pages->setTabVisible(CompareSheet, m_print.hasComparison());

    SetPreviewMode(APreviewMode);

    if (APage >= 0)
        m_pages->setCurrentIndex(APage);
    // A page whose tab is hidden has nothing to print: "Сорта" is shown instead.
    if (!m_pages->isTabVisible(m_pages->currentIndex()))
        m_pages->setCurrentIndex(MixSheet);

    // The stored choices are read after the ranges are set, so stored range values are clamped to
    // this type's grade count. The visibility is then recomputed because gradeCount may differ
    // from the last opening.
    LoadPrintSettings();
    PrintTypeSelectClick();
}

void TPrintForm::BitBtn1Click()
{
    // The tab index doubles as the report kind, and any other index prints nothing.
    switch (m_pages->currentIndex()) {
    case MixSheet:
        PrintMixReport();
        break;
    case ResultSheet:
        PrintResultReport();
        break;
    case CompareSheet:
        PrintCompareReport();
        break;
    default:
        break;
    }
}

void TPrintForm::PrintMixReport()
{
    print(PrintController::MixReport);
}

void TPrintForm::PrintResultReport()
{
    print(PrintController::ResultReport);
}

void TPrintForm::PrintCompareReport()
{
    print(PrintController::CompareReport);
}

void TPrintForm::print(PrintController::Report AReport)
{
    // A long report shows its pages being prepared, with «Отмена».
    ReportProgressWindow progress(this, QStringLiteral("Подготовка отчета"));
    // The callback captures the local progress window by reference. It is cleared after print
    // returns, before that window is destroyed.
    m_print.setPreparing([&progress](int page, int pages) { return progress.step(page, pages); });
    // The settings are taken from the controls at click time, so a report reflects choices that
    // have not been saved.
    m_print.print(AReport, Settings(), [this, &progress](PreparedReport &APrepared, bool AAsk) {
        // The progress window closes before a preview or print dialog opens, so it does not stay
        // over them.
        progress.close();
        output(APrepared, AAsk);
    });
    m_print.setPreparing({});
}

void TPrintForm::output(PreparedReport &AReport, bool AAsk)
{
    if (m_previewMode) {
        // The prepared report is moved into the preview, which leaves AReport moved-from. The
        // preview gets the same AskPrinter, so printing from it asks the same question.
        ReportPreview preview(std::move(AReport), m_printer, m_dialogs, m_print.exports(), this);
        preview.AskPrinter = AskPrinter;
        preview.exec();
        return;
    }
    // Without a printer the report goes to a PDF file, whose name the print
    // dialog asks for even where a printer would be used without a question.
    const bool unnamedFile =
        m_printer.outputFormat() == QPrinter::PdfFormat && m_printer.outputFileName().isEmpty();
    // With AAsk false and an unnamed PDF printer, the question still comes. An empty AskPrinter
    // prints without asking, and a cancelled question returns without printing.
    if ((AAsk || unnamedFile) && AskPrinter && !AskPrinter(m_printer, AReport.pageCount()))
        return;
    ReportPreview::Print(AReport, m_printer);
}
