// The main window's side of identification: opening chromatograms and
// methods, running the comparison of the chromatogram with every grade of the
// current type, and the views of its results (chart, comparison, found
// components, matching grades, conclusion).
#include "cataloguecolumns.h"
#include "chromfiledrop.h"
#include "dialogs.h"
#include "emptyviewnote.h"
#include "enterkeyaction.h"
#include "identificationcontroller.h"
#include "identificationgrids.h"
#include "mainactions.h"
#include "mainformsettings.h"
#include "nearestgradespanel.h"
#include "nearmiss.h"
#include "recentchromfiles.h"
#include "recordfields.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "tmainidentform.h"
#include "tresultchart.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <exception>

namespace {

const QString chromFilter =
    QStringLiteral("Хроматограммы (*.chr *.cdf *.csv *.txt);;Все файлы (*)");
const QString methodFilter = QStringLiteral("Методы (*.met);;Все файлы (*)");

} // namespace

void TMainIdentForm::SetupChromCommands()
{
    MainActions &a = *m_actions;
    a.wire(a.OpenChromFileActionConc1, [this] { OpenChromFileActionConc1Execute(); });
    a.wire(a.OpenChromFileActionConc2, [this] { OpenChromFileActionConc2Execute(); });
    a.wire(a.OpenChromFileActionConc3, [this] { OpenChromFileActionConc3Execute(); });
    a.wire(a.OpenChromFileActionConc4, [this] { OpenChromFileActionConc4Execute(); });
    a.wire(a.MethodOpenAction, [this] { MethodOpenActionExecute(); });
    a.wire(a.CalcAction, [this] { CalcActionExecute(); });
    // Reachable only once a chromatogram is open.
    a.setAllowed(a.CalcAction, false);

    using namespace IdentificationGrids;
    SetIdentificationModels(CompareModel(m_db.InDB(), this), IdentModel(m_db.InMix(), this));
    SetupCompareGrid(m_compareGrid);
    SetupIdentGrid(m_identGrid);
    m_resultGrid->setModel(ResultModel(
        m_db.ResultTable(), [this] { return m_identification->closestGrade(); }, this));
    SetupResultGrid(m_resultGrid);
    // An identification that finds no grade says so on the result page.
    new EmptyViewNote(m_resultGrid, QStringLiteral("Подходящих сортов нет"));
    connect(m_resultGrid, &QTableView::doubleClicked, this, [this] { ResultGridDblClick(); });
    new EnterKeyAction(m_resultGrid, [this] { ResultGridDblClick(); });
    connect(m_nearestGrades, &NearestGradesPanel::gradeChosen, this, [this](int mix) {
        if (m_identification->goToGrade(mix))
            ShowPage(MixPage);
    });
    // One action: the fitting type becomes current and is identified.
    connect(m_nearestGrades, &NearestGradesPanel::typeChosen, this, [this](int theme) {
        if (!m_identification->goToType(theme))
            return;
        RunIdentification();
        ShowPage(ResultPage);
    });
    connect(m_resultGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && current.row() < m_db.ResultTable().count())
                    m_db.SetResultRow(current.row());
            });

    // A new comparison of the current grade (after a grade change, on entry of
    // the graph page) redraws the chart; entering the comparison page rebuilds
    // the name lists and the chart as well.
    connect(m_identification, &IdentificationController::comparisonChanged, this,
            &TMainIdentForm::comparisonChanged);
    connect(this, &TMainIdentForm::comparisonChanged, this, [this] { FillComponentArray(); });
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (!m_showingPage && page == TabSheet5) {
            FormComponentsPickList();
            FillComponentArray();
        }
    });

    // The last chromatograms, offered in the "Файл" menu before its first
    // separator.
    for (QAction *menuAction : menuBar()->actions()) {
        QMenu *file = menuAction->menu();
        if (!file || menuAction->text() != QStringLiteral("&Файл"))
            continue;
        m_recentChromMenu = new QMenu(QStringLiteral("Последние хромато&граммы"), file);
        m_recentChromMenu->setToolTipsVisible(true);
        m_recentChromMenu->setObjectName(QStringLiteral("RecentChromMenu"));
        QAction *before = nullptr;
        for (QAction *item : file->actions())
            if (item->isSeparator()) {
                before = item;
                break;
            }
        file->insertMenu(before, m_recentChromMenu);
    }
    fillRecentChromMenu();

    // A chromatogram dropped on the window opens as with the first command;
    // the load runs after the drop has finished.
    new ChromFileDrop(*this, [this](const QString &file) {
        QTimer::singleShot(0, this, [this, file] { OpenHandedOverFile(file); });
    });
}

void TMainIdentForm::OpenChromFileActionConc1Execute()
{
    openChromFile(1);
}

void TMainIdentForm::OpenChromFileActionConc2Execute()
{
    openChromFile(2);
}

void TMainIdentForm::OpenChromFileActionConc3Execute()
{
    openChromFile(3);
}

void TMainIdentForm::OpenChromFileActionConc4Execute()
{
    openChromFile(4);
}

void TMainIdentForm::openChromFile(int AConcNumber)
{
    const QString file = m_dialogs.openFile(QStringLiteral("Открыть хроматограмму"), chromFilter,
                                            MainFormSettings::chromFileName());
    if (file.isEmpty())
        return;
    MainFormSettings::setChromFileName(file);
    LoadFile(file, AConcNumber);
}

void TMainIdentForm::LoadFile(const QString &AFileName, int AConcNumber)
{
    if (AFileName.isEmpty() || !QFileInfo(AFileName).isFile())
        return;
    // A file that cannot be used (the controller has said why) gives no
    // results: the ones shown stay.
    if (!m_identification->openChromatogram(AFileName, AConcNumber))
        return;
    // Only tabs not shown yet: showing a shown tab lays the window out
    // and paints it all again.
    for (int page = GraphPage; page <= EndingPage; ++page)
        if (!m_pages->isTabVisible(page))
            m_pages->setTabVisible(page, true);
    FormComponentsPickList();
    FillComponentArray();
    m_actions->setAllowed(m_actions->PrintAction, true);
    RunIdentification();
    m_actions->setAllowed(m_actions->CalcAction, true);
    const ReportTexts &texts = m_identification->session().reportTexts();
    m_probaMemo->setPlainText(texts.sample);
    m_operatorEdit->setText(texts.operatorName);
    m_chromDateTime->setText(QStringLiteral("Дата/Время анализа: ")
                             + RecordDateTimeText(m_chrom.Chrom.dtDateTime));
    const QFileInfo chromFile(AFileName);
    m_chromStatus->setText(ChromFileCaption(m_chrom));
    m_chromStatus->setToolTip(QDir::toNativeSeparators(chromFile.absoluteFilePath()));
    ShowChromInTitle(chromFile.fileName());
    UpdateAddFromMethodAction();
    // The settings file is written a moment after the results are on screen.
    m_recentToStore.append({QFileInfo(AFileName).absoluteFilePath(), AConcNumber});
    if (!m_recentStoreTimer) {
        m_recentStoreTimer = new QTimer(this);
        m_recentStoreTimer->setSingleShot(true);
        m_recentStoreTimer->setInterval(300);
        connect(m_recentStoreTimer, &QTimer::timeout, this, &TMainIdentForm::storeRecentChroms);
    }
    m_recentStoreTimer->start();
}

void TMainIdentForm::storeRecentChroms()
{
    if (m_recentToStore.isEmpty())
        return;
    for (const RecentChromFiles::Entry &entry : std::as_const(m_recentToStore))
        RecentChromFiles::add(entry.fileName, entry.concNumber);
    m_recentToStore.clear();
    fillRecentChromMenu();
}

void TMainIdentForm::OpenHandedOverFile(const QString &AFileName)
{
    // Not in the middle of an operation or under a modal dialog: the load
    // waits until they are over.
    if (m_lettingEventsThrough || QApplication::activeModalWidget()) {
        QTimer::singleShot(200, this, [this, AFileName] { OpenHandedOverFile(AFileName); });
        return;
    }
    LoadFile(AFileName, 1);
}

void TMainIdentForm::MethodOpenActionExecute()
{
    const QString file = m_dialogs.openFile(QStringLiteral("Открыть метод"), methodFilter,
                                            MainFormSettings::methodFileName());
    if (!file.isEmpty()) {
        MainFormSettings::setMethodFileName(file);
        if (m_identification->openMethod(file)) {
            // A chromatogram holds the method it was processed with: the
            // command takes that one, and says so.
            const QFileInfo info(file);
            const bool fromChrom =
                info.suffix().compare(QLatin1String("chr"), Qt::CaseInsensitive) == 0;
            m_methodStatus->setText(
                (fromChrom ? QStringLiteral("Метод из хроматограммы ") : QStringLiteral("Метод: "))
                + info.fileName());
            m_methodStatus->setToolTip(QDir::toNativeSeparators(info.absoluteFilePath()));
        }
    }
    FormComponentsPickList();
    UpdateAddFromMethodAction();
}

void TMainIdentForm::FormComponentsPickList()
{
    // The components grid's drop-down lists read these two lists.
    MethodCompList = m_identification->session().methodComponents();
    MethodGroupList = m_identification->session().methodGroups();
}

void TMainIdentForm::FillComponentArray()
{
    // The grade compared last is the current one: both views name it.
    const QString grade =
        m_db.MixTable().isEmpty() ? QString() : m_db.MixTable().asString(CatalogueColumns::Name);
    m_compareGradeLabel->setText(grade.isEmpty() ? QString() : QStringLiteral("Сорт: ") + grade);
    ResultChart()->SetGradeName(grade);
    ResultChart()->FillComponentArray(m_db.InDB().rows(), m_db.ConcNumber());
    m_db.SetInDBRow(m_db.InDB().count() - 1);
}

void TMainIdentForm::RunIdentification()
{
    // Events go through only once the run has taken a while: a short run
    // paints the window once, at its end, not also half-way.
    m_eventsThroughClock.start();
    CheckBrowseModeAll();
    {
        const DisplaySuspension detached(m_identificationGrids);
        m_identification->identify();
    }
    // Whatever happened above, the views come back; the current grade is
    // compared once more as its lists are read again.
    m_identification->followCurrentGrade();
    m_resultGrid->viewport()->update();
    // No grade matches: which are nearest, and why they do not.
    if (m_db.ResultTable().isEmpty())
        m_nearestGrades->setGrades(m_identification->session().result().nearest,
                                   m_identification->fittingTypes());
    else
        m_nearestGrades->setGrades({});
}

void TMainIdentForm::CalcActionExecute()
{
    ShowPage(TabSheet5);
    RunIdentification();
}

void TMainIdentForm::ResultGridDblClick()
{
    if (m_identification->goToResultGrade())
        ShowPage(MixPage);
}

void TMainIdentForm::ResultChartDblClick()
{
    ResultChart()->UndoZoom();
}

QImage TMainIdentForm::ChartPicture()
{
    GraphData data = GraphData::fromRows(m_db.InDB().rows(), m_db.ConcNumber());
    data.view = ResultChart()->ZoomedView();
    return ConcentrationGraph::render(data);
}

QMenu *TMainIdentForm::RecentChromMenu() const
{
    return m_recentChromMenu;
}

void TMainIdentForm::fillRecentChromMenu()
{
    if (!m_recentChromMenu)
        return;
    // The old entries go later: this may run from one of them being triggered.
    for (QAction *old : m_recentChromMenu->actions()) {
        m_recentChromMenu->removeAction(old);
        old->deleteLater();
    }
    const QList<RecentChromFiles::Entry> entries = RecentChromFiles::entries();
    int number = 0;
    for (const RecentChromFiles::Entry &entry : entries) {
        // "&1 name (source)": a digit to choose it by, the source it opens
        // with; the folder is in the tool tip and the status bar.
        const QFileInfo file(entry.fileName);
        QString name = file.fileName();
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const QString caption = QStringLiteral("&%1 %2 (%3)")
                                    .arg(++number)
                                    .arg(name, TResultChart::ConcTitle(entry.concNumber));
        auto *item = new QAction(caption, m_recentChromMenu);
        m_recentChromMenu->addAction(item);
        const QString folder = QDir::toNativeSeparators(file.absolutePath());
        item->setToolTip(QStringLiteral("Папка: %1").arg(folder));
        item->setStatusTip(QDir::toNativeSeparators(entry.fileName));
        connect(item, &QAction::triggered, this, [this, entry] {
            if (!QFileInfo(entry.fileName).isFile()) {
                // Gone since: said, and no longer offered.
                RecentChromFiles::remove(entry.fileName);
                fillRecentChromMenu();
                m_dialogs.warning(QStringLiteral("Файл %1 не найден; он убран из списка "
                                                 "последних хроматограмм.")
                                      .arg(QDir::toNativeSeparators(entry.fileName)));
                return;
            }
            LoadFile(entry.fileName, entry.concNumber);
        });
    }
    m_recentChromMenu->setEnabled(!entries.isEmpty());
}
