// The print settings dialog and the window's report commands on the offscreen
// platform: the dialog's choices and the stored settings, the page it opens
// on, the previewer with its pages and its PDF export, printing to a PDF
// printer, and when the commands are on. The commands themselves (what is
// handed to the reports, the views held, export failures) are tested on the
// print controller (tests/controllers).
#include "identificationcontroller.h"
#include "mainactions.h"
#include "moduletables.h"
#include "reportinspect.h"
#include "reportpreview.h"
#include "tprintform.h"
#include "tresultchart.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

using Kind = ScriptedDialogs::Kind;

namespace {

// Runs a step inside a modal dialog's own event loop once a dialog of that
// class is the active modal widget. One that never comes closes whatever modal
// dialog is open, so the test fails instead of waiting for ever.
template <typename Dialog> void whenShown(std::function<void(Dialog *)> step, int triesLeft = 500)
{
    QTimer::singleShot(10, [step, triesLeft] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            step(dialog);
            return;
        }
        if (triesLeft == 0) {
            qWarning("the expected dialog was not shown");
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        whenShown<Dialog>(step, triesLeft - 1);
    });
}

QStringList ticked(const QListWidget *list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            result << list->item(i)->text();
    return result;
}

bool isPdf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-" && file.size() > 1000;
}

// A user type "Бензины" of six grades "Сорт 1" to "Сорт 6"; grade k demands
// "Бензол" between k and k + 10. It becomes the current type.
void addPetrols(WindowFixture &f)
{
    TDBModule &db = *f.db;
    const int type = db.InsertTheme(QStringLiteral("Бензины"), QStringLiteral("Описание типа"));
    for (int k = 1; k <= 6; ++k) {
        const int mix = db.InsertMix(QStringLiteral("Сорт %1").arg(k), QString(), type);
        db.InsertComponent(mix, k, k + 10, QStringLiteral("Бензол"), QStringLiteral("ГОСТ Бензол"),
                           false, false);
    }
    ThemeTable(db).requery();
    QVERIFY(ThemeTable(db).locate(QStringLiteral("Theme"), type));
    QCOMPARE(MixTable(db).recordCount(), 6);
}

// The identification as the window runs it, from a chromatogram holding
// "Бензол" at 12: grades 2 to 6 match, grade 6 (result row 5) is closest.
void identify(WindowFixture &f)
{
    TDBModule &db = *f.db;
    ModuleTablesForTests::inMix(db).assign({{1, QStringLiteral("Бензол"), 12.0, false}});
    db.SetMethodNames(MethodNames({QStringLiteral("Бензол")}, {}));
    f.form->Identification().identify();
    db.SetAllowScrollEvent(true);
    for (int page = TMainIdentForm::GraphPage; page <= TMainIdentForm::EndingPage; ++page)
        f.form->MainPageControl()->setTabVisible(page, true);
}

} // namespace

class TestPrintForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useTestSettings(); }

    void defaults();
    void rangeFields_data();
    void rangeFields();
    void pageFollowsWindowPage_data();
    void pageFollowsWindowPage();
    void choicesStoredWhenClosed();
    void storedValuesOverControls_data();
    void storedValuesOverControls();
    void textsCapturedForReports();
    void startFiveEndTwoPreviewsGradesTwoToFive();
    void closestGradeWithGraph();
    void exportPdfFromPreviewer();
    void printingAsksExceptComparison_data();
    void printingAsksExceptComparison();
    void commandsEnabled();
};

void TestPrintForm::defaults()
{
    WindowFixture f;
    TPrintForm *form = f.form->PrintForm();
    QCOMPARE(form->windowTitle(), QStringLiteral("Настройка печати"));
    QVERIFY(form->PreviewMode());
    QCOMPARE(form->BitBtn1()->text(), QStringLiteral("Просмотр"));
    QCOMPARE(form->CancelButton()->text(), QStringLiteral("Отмена"));
    QCOMPARE(form->Printing().MinAssRecNo(), IdentificationSession::NoGrade);
    QCOMPARE(form->PageControl()->count(), 3);
    QCOMPARE(form->PageControl()->tabText(0), QStringLiteral("Сорта"));
    QCOMPARE(form->PageControl()->tabText(1), QStringLiteral("Результаты"));
    QCOMPARE(form->PageControl()->tabText(2), QStringLiteral("Сравнение"));

    QCOMPARE(form->PrintTypeSelect()->checkedId(), 0);
    QCOMPARE(form->PrintTypeSelect()->checkedButton()->text(), QStringLiteral("Только выбранный"));
    QCOMPARE(ticked(form->MixDetailBox()), QStringList{QStringLiteral("Список компонентов")});
    QCOMPARE(form->ResultPrintTypeSelect()->checkedId(), 0);
    QCOMPARE(form->ResultPrintTypeSelect()->checkedButton()->text(),
             QStringLiteral("Наиболее близкий"));
    const QStringList detail{QStringLiteral("Концентрация в исследуемой смеси"),
                             QStringLiteral("Сравнительный график концентраций")};
    QCOMPARE(ticked(form->ResultDetailBox()), detail);
    QCOMPARE(ticked(form->CompareCheckBox()), detail);
    QCOMPARE(form->ResultDetailBox()->count(), 4);
    QCOMPARE(form->CompareCheckBox()->item(3)->text(), QStringLiteral("Оператор"));
    QVERIFY(form->DiapasonBox()->isHidden());
    QVERIFY(form->width() >= 266 && form->height() >= 238);
}

void TestPrintForm::rangeFields_data()
{
    QTest::addColumn<bool>("withGrades");
    QTest::newRow("six grades") << true;
    QTest::newRow("type without grades") << false;
}

void TestPrintForm::rangeFields()
{
    QFETCH(bool, withGrades);
    WindowFixture f(WindowFixture::Catalogue::Empty);
    addPetrols(f);
    if (!withGrades) {
        const int type = f.db->InsertTheme(QStringLiteral("Пустой"), QString());
        ThemeTable(*f.db).requery();
        QVERIFY(ThemeTable(*f.db).locate(QStringLiteral("Theme"), type));
    }
    const int grades = withGrades ? 6 : 0;
    TPrintForm *form = f.form->PrintForm();
    bool checked = false;
    whenShown<TPrintForm>([&](TPrintForm *modal) {
        QCOMPARE(modal, form);
        QCOMPARE(form->MixDiapasonStart()->minimum(), 1);
        QCOMPARE(form->MixDiapasonStart()->maximum(), std::max(grades, 1));
        QCOMPARE(form->MixDiapasonEnd()->minimum(), 1);
        QCOMPARE(form->MixDiapasonEnd()->maximum(), std::max(grades, 1));
        QCOMPARE(form->MixDiapasonStart()->value(), 1);
        QCOMPARE(form->MixDiapasonEnd()->value(), std::max(grades, 1));
        // The range group shows for "Ручной выбор" only, and only with grades.
        QVERIFY(!form->DiapasonBox()->isVisible());
        form->PrintTypeSelect()->button(2)->click();
        QCOMPARE(form->DiapasonBox()->isVisible(), withGrades);
        form->PrintTypeSelect()->button(1)->click();
        QVERIFY(!form->DiapasonBox()->isVisible());
        checked = true;
        form->reject();
    });
    f.form->Actions().PreviewAction->trigger();
    QVERIFY(checked);
}

void TestPrintForm::pageFollowsWindowPage_data()
{
    QTest::addColumn<bool>("identified");
    QTest::addColumn<int>("windowPage");
    QTest::addColumn<int>("dialogPage");
    for (int page = TMainIdentForm::TypePage; page <= TMainIdentForm::ComponentPage; ++page)
        QTest::addRow("window page %d", page) << true << page << int(TPrintForm::MixSheet);
    for (int page = TMainIdentForm::DividesPage; page <= TMainIdentForm::TabSheet5; ++page)
        QTest::addRow("window page %d", page) << true << page << int(TPrintForm::CompareSheet);
    QTest::newRow("result page") << true << int(TMainIdentForm::ResultPage)
                                 << int(TPrintForm::ResultSheet);
    QTest::newRow("conclusion page keeps the dialog's")
        << true << int(TMainIdentForm::EndingPage) << int(TPrintForm::ResultSheet);
    // Without an identification the other pages are hidden: "Сорта" instead.
    QTest::newRow("ratios, nothing read")
        << false << int(TMainIdentForm::DividesPage) << int(TPrintForm::MixSheet);
}

void TestPrintForm::pageFollowsWindowPage()
{
    QFETCH(bool, identified);
    QFETCH(int, windowPage);
    QFETCH(int, dialogPage);
    WindowFixture f(WindowFixture::Catalogue::Empty);
    addPetrols(f);
    if (identified)
        identify(f);
    TPrintForm *form = f.form->PrintForm();
    form->PageControl()->setCurrentIndex(TPrintForm::ResultSheet);
    f.form->ShowPage(windowPage);
    QCOMPARE(f.form->MainPageControl()->currentIndex(), windowPage);

    int shown = -1;
    whenShown<TPrintForm>([&](TPrintForm *) {
        shown = form->PageControl()->currentIndex();
        QCOMPARE(form->PageControl()->isTabVisible(TPrintForm::ResultSheet), identified);
        QCOMPARE(form->PageControl()->isTabVisible(TPrintForm::CompareSheet), identified);
        form->reject();
    });
    f.form->PreviewActionExecute();
    QCOMPARE(shown, dialogPage);
}

void TestPrintForm::choicesStoredWhenClosed()
{
    WindowFixture f;
    TPrintForm *form = f.form->PrintForm();
    whenShown<TPrintForm>([&](TPrintForm *) {
        form->MixDetailBox()->item(1)->setCheckState(Qt::Checked);
        form->PrintTypeSelect()->button(1)->click();
        form->CompareCheckBox()->item(3)->setCheckState(Qt::Checked);
        // Closed by its window button: stored all the same.
        form->close();
    });
    f.form->PreviewActionExecute();

    // A restart: a new dialog starts from the defaults and reads the store.
    TPrintForm restarted(f.form->PrintCommands(), f.dialogs);
    QCOMPARE(restarted.PrintTypeSelect()->checkedId(), 0);
    restarted.LoadPrintSettings();
    QCOMPARE(restarted.PrintTypeSelect()->checkedId(), 1);
    QCOMPARE(ticked(restarted.MixDetailBox()),
             (QStringList{QStringLiteral("Описание сорта"), QStringLiteral("Список компонентов")}));
    QCOMPARE(ticked(restarted.CompareCheckBox()).last(), QStringLiteral("Оператор"));

    QSettings store(QStringLiteral("Orvikon"), QStringLiteral("VelmarIdent"));
    QCOMPARE(store.value(QStringLiteral("Print/PrintTypeSelect")).toInt(), 1);
    QCOMPARE(store.value(QStringLiteral("Print/MixDetailBox1")).toInt(), 1);
    QCOMPARE(store.value(QStringLiteral("Print/ResultDetailBox2")).toInt(), 0);
    QCOMPARE(store.value(QStringLiteral("Print/CompareCheckBox3")).toInt(), 1);
}

void TestPrintForm::storedValuesOverControls_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("descriptionTicked");
    // Before the load the dialog shows "Все", and "Описание сорта" unticked.
    QTest::newRow("above the last item") << QVariant(7) << 2 << true;
    QTest::newRow("negative") << QVariant(-3) << 0 << true;
    QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << 1 << false;
    QTest::newRow("a list") << QVariant(QStringList{"1", "2"}) << 1 << false;
}

void TestPrintForm::storedValuesOverControls()
{
    QFETCH(QVariant, stored);
    QFETCH(int, selected);
    QFETCH(bool, descriptionTicked);
    WindowFixture f;
    TPrintForm *form = f.form->PrintForm();
    form->PrintTypeSelect()->button(1)->click();
    {
        QSettings store(QStringLiteral("Orvikon"), QStringLiteral("VelmarIdent"));
        store.setValue(QStringLiteral("Print/PrintTypeSelect"), stored);
        store.setValue(QStringLiteral("Print/MixDetailBox1"), stored);
    }
    form->LoadPrintSettings();
    QCOMPARE(form->PrintTypeSelect()->checkedId(), selected);
    QCOMPARE(form->MixDetailBox()->item(1)->checkState() == Qt::Checked, descriptionTicked);
    // Saving replaces a value of the wrong type.
    form->SavePrintSettings();
    QSettings store(QStringLiteral("Orvikon"), QStringLiteral("VelmarIdent"));
    QCOMPARE(store.value(QStringLiteral("Print/PrintTypeSelect")).toInt(), selected);
}

void TestPrintForm::textsCapturedForReports()
{
    WindowFixture f;
    f.form->OperatorEdit()->setText(QStringLiteral("Петрова"));
    f.form->EndingMemo()->setPlainText(QStringLiteral("Годен\nк применению"));
    f.form->ProbaMemo()->setPlainText(QStringLiteral("\n"));
    whenShown<TPrintForm>([](TPrintForm *form) { form->reject(); });
    f.form->PrintActionExecute();
    QCOMPARE(f.db->PrintedOperator(), QStringLiteral("Петрова"));
    QCOMPARE(f.db->PrintedEnding(), QStringLiteral("Годен\nк применению\n"));
    QCOMPARE(f.db->PrintedProbe(), QStringLiteral("\n\n"));
    QVERIFY(!f.form->PrintForm()->PreviewMode());
    QCOMPARE(f.form->PrintForm()->BitBtn1()->text(), QStringLiteral("Печать"));

    f.form->EndingMemo()->clear();
    whenShown<TPrintForm>([](TPrintForm *form) { form->reject(); });
    f.form->PreviewActionExecute();
    QCOMPARE(f.db->PrintedEnding(), QString());
}

void TestPrintForm::startFiveEndTwoPreviewsGradesTwoToFive()
{
    WindowFixture f(WindowFixture::Catalogue::Empty);
    addPetrols(f);
    QVERIFY(MixTable(*f.db).setRecNo(4));
    TPrintForm *form = f.form->PrintForm();
    QStringList grades;
    int pages = 0;
    bool viewsHeld = false;
    whenShown<TPrintForm>([&](TPrintForm *) {
        form->PrintTypeSelect()->button(2)->click();
        form->MixDiapasonStart()->setValue(5);
        form->MixDiapasonEnd()->setValue(2);
        whenShown<ReportPreview>([&](ReportPreview *preview) {
            viewsHeld = f.db->ControlsDisabled() && f.form->ResultChart()->isHidden();
            for (const QString &text : ReportInspect::texts(preview->Report()))
                if (text.startsWith(u"Сорт "))
                    grades << text;
            pages = preview->PageCount();
            QCOMPARE(pages, preview->Report().pageCount());
            QCOMPARE(preview->CurrentPage(), 1);
            preview->reject();
        });
        form->BitBtn1()->click();
        form->reject();
    });
    f.form->PreviewActionExecute();
    QCOMPARE(grades, (QStringList{"Сорт 2", "Сорт 3", "Сорт 4", "Сорт 5"}));
    QVERIFY(pages >= 1);
    QVERIFY(viewsHeld);
    // Afterwards the views run again and the grade current before is current.
    QVERIFY(!f.db->ControlsDisabled());
    QVERIFY(!f.form->ResultChart()->isHidden());
    QCOMPARE(MixTable(*f.db).asString(QStringLiteral("Name")), QStringLiteral("Сорт 4"));
}

void TestPrintForm::closestGradeWithGraph()
{
    WindowFixture f(WindowFixture::Catalogue::Empty);
    addPetrols(f);
    identify(f);
    QCOMPARE(f.db->ResultTable().rows().size(), std::size_t(5));
    QCOMPARE(f.form->Identification().closestGrade(), 5);
    f.db->SetResultRow(1);
    f.form->ShowPage(TMainIdentForm::ResultPage);
    TPrintForm *form = f.form->PrintForm();
    QStringList grades;
    QImage picture;
    whenShown<TPrintForm>([&](TPrintForm *) {
        QCOMPARE(form->PageControl()->currentIndex(), int(TPrintForm::ResultSheet));
        whenShown<ReportPreview>([&](ReportPreview *preview) {
            for (const QString &text : ReportInspect::texts(preview->Report()))
                if (text.startsWith(u"Сорт "))
                    grades << text;
            if (const ReportInspect::Found found =
                    ReportInspect::findNamed(preview->Report(), QStringLiteral("Picture1")))
                picture = found.item->image();
            // Page navigation in the previewer.
            preview->ShowPage(preview->PageCount() + 3);
            QCOMPARE(preview->CurrentPage(), preview->PageCount());
            preview->reject();
        });
        form->BitBtn1()->click();
        form->reject();
    });
    f.form->PreviewActionExecute();
    QCOMPARE(grades, QStringList{QStringLiteral("Сорт 6")});
    // The window's chart drawn for the closest grade, turned onto the page.
    QCOMPARE(picture.size(), QSize(TResultChart::ReportHeight, TResultChart::ReportWidth));
    QCOMPARE(picture.pixelColor(0, 0), QColor(Qt::white));
    QCOMPARE(f.db->ResultTable().currentIndex(), 1);
}

void TestPrintForm::exportPdfFromPreviewer()
{
    WindowFixture f(WindowFixture::Catalogue::Empty);
    addPetrols(f);
    const QString path = f.dir.filePath(QStringLiteral("каталог"));
    f.dialogs.fileAnswers.enqueue(path);
    f.dialogs.fileAnswers.enqueue(QString()); // the second time: cancelled
    TPrintForm *form = f.form->PrintForm();
    whenShown<TPrintForm>([&](TPrintForm *) {
        whenShown<ReportPreview>([&](ReportPreview *preview) {
            preview->ExportPdfCommand()->trigger();
            preview->ExportPdfCommand()->trigger();
            preview->reject();
        });
        form->BitBtn1()->click();
        form->reject();
    });
    f.form->PreviewActionExecute();
    QVERIFY(isPdf(path + QStringLiteral(".pdf")));
    QVERIFY(f.dialogs.fileAnswers.isEmpty());
    QCOMPARE(f.dialogs.shown.size(), 2);
    QCOMPARE(f.dialogs.shown.first().kind, Kind::SaveFile);
}

void TestPrintForm::printingAsksExceptComparison_data()
{
    QTest::addColumn<int>("sheet");
    QTest::addColumn<bool>("asks");
    // The printer's PDF file is named; without a printer it is not until the
    // print dialog names it.
    QTest::addColumn<bool>("named");
    QTest::newRow("catalogue") << int(TPrintForm::MixSheet) << true << true;
    QTest::newRow("results") << int(TPrintForm::ResultSheet) << true << true;
    QTest::newRow("comparison") << int(TPrintForm::CompareSheet) << false << true;
    QTest::newRow("comparison, no printer") << int(TPrintForm::CompareSheet) << true << false;
}

void TestPrintForm::printingAsksExceptComparison()
{
    QFETCH(int, sheet);
    QFETCH(bool, asks);
    WindowFixture f(WindowFixture::Catalogue::Empty);
    addPetrols(f);
    identify(f);
    TPrintForm *form = f.form->PrintForm();
    const QString path = f.dir.filePath(QStringLiteral("printed.pdf"));
    form->Printer().setOutputFormat(QPrinter::PdfFormat);
    QFETCH(bool, named);
    form->Printer().setOutputFileName(named ? path : QString());
    int asked = 0;
    form->AskPrinter = [&asked, &path](QPrinter &printer, int pages) {
        ++asked;
        if (printer.outputFileName().isEmpty())
            printer.setOutputFileName(path);
        return pages > 0;
    };
    whenShown<TPrintForm>([&](TPrintForm *) {
        form->PageControl()->setCurrentIndex(sheet);
        form->BitBtn1()->click();
        // The dialog stays open for the next report.
        QVERIFY(form->isVisible());
        form->reject();
    });
    f.form->PrintActionExecute();
    QCOMPARE(asked, asks ? 1 : 0);
    QVERIFY(isPdf(path));

    // Cancelling the printer's question prints nothing.
    QFile::remove(path);
    form->Printer().setOutputFileName(named ? path : QString());
    form->AskPrinter = [](QPrinter &, int) { return false; };
    whenShown<TPrintForm>([&](TPrintForm *) {
        form->PageControl()->setCurrentIndex(sheet);
        form->BitBtn1()->click();
        form->reject();
    });
    f.form->PrintActionExecute();
    QCOMPARE(QFile::exists(path), !asks);
}

void TestPrintForm::commandsEnabled()
{
    WindowFixture f;
    MainActions &a = f.form->Actions();
    QVERIFY(a.PreviewAction->isEnabled());
    QVERIFY(a.PrinterSetupAction->isEnabled());
    // Printing is off when the system lists no printer (checked after the
    // window's first paint).
    QTRY_COMPARE(a.PrintAction->isEnabled(), !QPrinterInfo::availablePrinterNames().isEmpty());
    QVERIFY(a.isWired(a.PrintAction));

    // The printer set-up is the system's print dialog on the reports' printer.
    bool seen = false;
    whenShown<QPrintDialog>([&](QPrintDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Настройка печати"));
        QCOMPARE(dialog->printer(), &f.form->PrintForm()->Printer());
        seen = true;
        dialog->reject();
    });
    a.PrinterSetupAction->trigger();
    QVERIFY(seen);
}

QTEST_MAIN(TestPrintForm)
#include "test_printform.moc"
