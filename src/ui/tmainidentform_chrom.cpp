// The main window's side of identification: opening chromatograms and
// methods, running the comparison of the chromatogram with every grade of the
// current type, and the views of its results (chart, comparison, found
// components, matching grades, conclusion).
#include "catalogueerror.h"
#include "chromfiledrop.h"
#include "dialogs.h"
#include "emptyviewnote.h"
#include "identificationgrids.h"
#include "mainactions.h"
#include "mainformsettings.h"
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

const QString chromFilter = QStringLiteral("Хроматограммы (*.chr);;Все файлы (*)");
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
        m_db.ResultTable(), [this] { return MinAssRecNo; }, this));
    SetupResultGrid(m_resultGrid);
    // An identification that finds no grade says so on the result page.
    new EmptyViewNote(m_resultGrid, QStringLiteral("Подходящих сортов нет"));
    connect(m_resultGrid, &QTableView::doubleClicked, this, [this] { ResultGridDblClick(); });
    connect(m_resultGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && current.row() < m_db.ResultTable().count())
                    m_db.ResultTable().setCurrentIndex(current.row());
            });

    // A new comparison of the current grade (after a grade change, on entry of
    // the graph page) redraws the chart; entering the comparison page rebuilds
    // the name lists and the chart as well.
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
    try {
        const bool loaded = m_chrom.LoadChromFile(AFileName, true, true, true);
        // What the reader met (cannot open, obsolete, damaged) is shown first.
        for (const VelmarError &problem : m_chrom.LoadProblems())
            m_dialogs.show(problem);
        m_db.SetConcNumber(AConcNumber);
        if (!loaded) {
            // Unable to open: the reader has said so. An old format: say it here.
            if (m_chrom.OldChrom)
                m_dialogs.warning(
                    QStringLiteral("Старая версия хроматограммы. Необходима переобработка"));
            return;
        }
        // A damaged file (the reader has said so) gives no results: the ones
        // shown stay.
        if (m_chrom.LastChromReadFailed())
            return;
        m_db.LoadIdents(m_chrom);
        // Only tabs not shown yet: showing a shown tab lays the window out
        // and paints it all again.
        for (int page = GraphPage; page <= EndingPage; ++page)
            if (!m_pages->isTabVisible(page))
                m_pages->setTabVisible(page, true);
        m_db.SetAllowScrollEvent(true);
        FormComponentsPickList();
        FillComponentArray();
        m_actions->setAllowed(m_actions->PrintAction, true);
        RunIdentification();
        m_actions->setAllowed(m_actions->CalcAction, true);
        m_probaMemo->setPlainText(m_db.GetProbeText(m_chrom));
        m_operatorEdit->setText(RecordText(m_chrom.Chrom.szNameMan));
        m_chromDateTime->setText(QStringLiteral("Дата/Время анализа: ")
                                 + RecordDateTimeText(m_chrom.Chrom.dtDateTime));
        SetStatusText(QFileInfo(AFileName).fileName());
        UpdateAddFromMethodAction();
    } catch (const CatalogueError &e) {
        m_dialogs.error(e.message());
        return;
    } catch (const std::exception &e) {
        m_dialogs.error(QString::fromUtf8(e.what()));
        return;
    }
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
        try {
            m_chrom.LoadMethodFile(file);
            for (const VelmarError &problem : m_chrom.LoadProblems())
                m_dialogs.show(problem);
            SetStatusText(file);
        } catch (const ChromFileError &e) {
            m_dialogs.show(e);
        }
    }
    FormComponentsPickList();
    UpdateAddFromMethodAction();
}

void TMainIdentForm::FormComponentsPickList()
{
    // The components grid's drop-down lists read these two lists.
    MethodCompList.clear();
    for (int i = 0; i < m_chrom.method.iMax_Comp; ++i)
        MethodCompList << RecordText(m_chrom.methCOMPS[i].CompInfo.szComp_Name);
    MethodGroupList.clear();
    for (int i = 0; i < m_chrom.method.iMax_Group; ++i)
        MethodGroupList << RecordText(m_chrom.methGROUPS[i].GroupInfo.szGroup_Name);
}

void TMainIdentForm::FillComponentArray()
{
    // The grade compared last is the current one: both views name it.
    const QString grade =
        m_db.MixTable().isEmpty() ? QString() : m_db.MixTable().asString(QStringLiteral("Name"));
    m_compareGradeLabel->setText(grade.isEmpty() ? QString() : QStringLiteral("Сорт: ") + grade);
    ResultChart()->SetGradeName(grade);
    ResultChart()->FillComponentArray(m_db.InDB(), m_db.ConcNumber());
}

void TMainIdentForm::RunIdentification()
{
    // Events go through only once the run has taken a while: a short run
    // paints the window once, at its end, not also half-way.
    m_eventsThroughClock.start();
    CheckBrowseModeAll();
    DisableGrids();
    m_db.MixTable().disableControls();
    m_db.SetAllowScrollEvent(false);
    try {
        MinAssRecNo = m_db.AllMixCompare();
        // The current grade is compared once more by the scroll handling
        // below, after its lists are read again; a comparison here as well
        // would be overwritten before anything shows it.
    } catch (const CatalogueError &e) {
        m_dialogs.error(e.message());
    } catch (const std::exception &e) {
        m_dialogs.error(QString::fromUtf8(e.what()));
    }
    // Whatever happened above, the views come back and follow the grades again.
    EnableGrids();
    m_db.MixTable().enableControls();
    m_db.SetAllowScrollEvent(true);
    try {
        m_db.MixTableAfterScroll();
    } catch (const CatalogueError &e) {
        m_dialogs.error(e.message());
    }
    m_resultGrid->viewport()->update();
}

void TMainIdentForm::CalcActionExecute()
{
    ShowPage(TabSheet5);
    RunIdentification();
}

void TMainIdentForm::ResultGridDblClick()
{
    if (m_db.ResultTable().isEmpty())
        return;
    try {
        m_db.PositionOnMix();
    } catch (const CatalogueError &e) {
        m_dialogs.error(e.message());
    }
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
