#include "tmainidentform.h"

#include "cataloguecolumns.h"
#include "cataloguecontroller.h"
#include "catalogueerror.h"
#include "cataloguegrid.h"
#include "cataloguegridmodel.h"
#include "cataloguestatus.h"
#include "connectioncontroller.h"
#include "detachablemodel.h"
#include "dialogs.h"
#include "firstpaintwatcher.h"
#include "helpmanual.h"
#include "identificationcontroller.h"
#include "mainactions.h"
#include "mainformsettings.h"
#include "printcontroller.h"
#include "recordnavigator.h"
#include "serverwaitdialog.h"
#include "tdbmodule.h"
#include "themeicons.h"
#include "tresultchart.h"
#include "version.h"
#include "windowfont.h"
#include "windowgeometry.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPrinterInfo>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

TMainIdentForm::TMainIdentForm(const WindowControllers &controllers, Dialogs &dialogs,
                               QWidget *parent)
    : QMainWindow(parent)
    , m_db(controllers.catalogue.browser())
    , m_chrom(controllers.identification.chromatogram())
    , m_dialogs(dialogs)
    , m_actions(new MainActions(this))
    , m_navigator(new RecordNavigator(dialogs, this))
    , m_catalogue(&controllers.catalogue)
    , m_identification(&controllers.identification)
    , m_print(&controllers.print)
    , m_connection(&controllers.connection)
{
    setObjectName(QStringLiteral("MainIdentForm"));
    setWindowIcon(ThemeIcons::programIcon());
    setFont(WindowFont::font());

    createCatalogueModels();
    createPages();
    createCommands();
    createMenus();
    createToolBar();

    m_statusText = new QLabel(this);
    statusBar()->addWidget(m_statusText, 1);
    m_chromStatus = new QLabel(this);
    m_chromStatus->setObjectName(QStringLiteral("ChromStatus"));
    statusBar()->addPermanentWidget(m_chromStatus);
    m_methodStatus = new QLabel(this);
    m_methodStatus->setObjectName(QStringLiteral("MethodStatus"));
    statusBar()->addPermanentWidget(m_methodStatus);
    // A server catalogue's lost connection: the action that meets it waits
    // for the server in the wait window; the status bar offers to reconnect.
    m_connection->setWaitForServer(ServerWaitDialog::windowWait(this));
    m_catalogueStatus = new CatalogueStatus(m_db, *m_connection, this);
    statusBar()->addPermanentWidget(m_catalogueStatus);

    // The window's answers to the catalogue: re-apply the editability after a
    // change of type (a grade that became current is compared by the
    // identification session, which says so by comparisonChanged); let events through
    // during long operations. The catalogue controller shows an edit the
    // catalogue refused.
    connect(&m_db, &TDBModule::typeScrolled, this, &TMainIdentForm::SetAllReadOnly);
    connect(&m_db, &TDBModule::letEventsThrough, this, &TMainIdentForm::letEventsThrough);

    // What the controllers ask of the window: the standard-type rule of its
    // grids; for reports, its identification grids held still and a stale
    // result computed again as F9 computes it.
    m_catalogue->setStandardTypeRule([this] { return CurrentTypeIsStandard(); });
    m_print->holdWhilePrinting(&m_identificationGrids);
    m_print->setRecalculation([this] { RunIdentification(); });

    // The designed size, on a screen that has room for it with the title bar
    // (a small screen, or a large scale factor, gets what room there is), centred.
    WindowGeometry::fitToScreen(this, QSize(890, 627));
}

TMainIdentForm::~TMainIdentForm()
{
    FormDestroy();
    // The module and the controllers outlive the window; nothing they
    // announce or ask from here on (while the child widgets go) may reach the
    // half-destroyed window.
    disconnect(&m_db, nullptr, this, nullptr);
    m_catalogue->setStandardTypeRule({});
    m_catalogue->setRatioDialog({});
    m_catalogue->setNameSyncDialog({});
    m_print->holdWhilePrinting(nullptr);
    m_connection->setWaitForServer({});
    m_print->setRecalculation({});
    m_print->setPreparing({});
}

const TResultSet *TMainIdentForm::ThemeSource() const
{
    return &m_db.ThemeTable();
}

const TResultSet *TMainIdentForm::MixSource() const
{
    return &m_db.MixTable();
}

const TResultSet *TMainIdentForm::ComponentSource() const
{
    return &m_db.ComponentTable();
}

const TResultSet *TMainIdentForm::DivideSource() const
{
    return &m_db.DivideTable();
}

void TMainIdentForm::BringToFront()
{
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TMainIdentForm::FormCreate()
{
    if (m_created)
        return;
    m_created = true;

    ShowChromInTitle(QString());
    OldSource = nullptr;

    ShowPage(MixPage);
    m_inChromPages->setCurrentIndex(0);
    for (int page = GraphPage; page <= EndingPage; ++page)
        m_pages->setTabVisible(page, false);

    MethodCompList.clear();
    MethodGroupList.clear();
    createCatalogueCommands();
    createPrintCommands();
    createCatalogueFollowing();

    // Asking the print system for its printers can take a while: it is done
    // once the window is on screen.
    connect(new FirstPaintWatcher(*this), &FirstPaintWatcher::painted, this,
            &TMainIdentForm::CheckPrinters);

    const QByteArray geometry = MainFormSettings::geometry();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    const QByteArray state = MainFormSettings::state();
    if (!state.isEmpty())
        restoreState(state);

    // The type that was current at the last exit, letter case ignored; a name
    // that matches no type leaves the first type current.
    const QString type = MainFormSettings::type();
    if (!type.isEmpty()) {
        try {
            m_db.GoToTypeNamed(type);
        } catch (const CatalogueError &e) {
            m_dialogs.show(e);
        }
    }

    MainPageControlChange(MixPage);

    m_db.SetAllowReadOnlyManage(true);
    SetAllReadOnly();
    SetupChromCommands();
}

void TMainIdentForm::FormClose()
{
    CheckBrowseModeAll();
}

void TMainIdentForm::closeEvent(QCloseEvent *event)
{
    // No closing half-way through a long operation that lets events through.
    if (m_lettingEventsThrough) {
        event->ignore();
        return;
    }
    // A value still being typed in a cell is stored as leaving the row stores
    // it; when the catalogue refuses it (the reason was shown), the operator
    // may stay and type it again.
    for (CatalogueGrid *grid : {m_themeGrid, m_mixGrid, m_compGrid, m_divideGrid})
        grid->commitOpenEditor();
    if (!m_catalogue->storePendingEdits()
        && !m_dialogs.confirm(
            QStringLiteral("Введённое значение не сохранено. Закрыть программу?"))) {
        event->ignore();
        return;
    }
    FormClose();
    MainFormSettings::setGeometry(saveGeometry());
    MainFormSettings::setState(saveState());
    QMainWindow::closeEvent(event);
}

void TMainIdentForm::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    storeRecentChroms();
    m_themeGrid->detach();
    m_mixGrid->detach();
    m_compGrid->detach();
    if (m_db.ThemeTable().isActive() && !m_db.ThemeTable().isEmpty())
        MainFormSettings::setType(m_db.ThemeTable().asString(CatalogueColumns::Name));
    MethodCompList.clear();
    MethodGroupList.clear();
}

void TMainIdentForm::CheckBrowseModeAll()
{
    m_catalogue->storePendingEdits();
}

void TMainIdentForm::ShowPage(int page)
{
    m_showingPage = true;
    m_pages->setCurrentIndex(page);
    m_showingPage = false;
}

void TMainIdentForm::MainPageControlChange(int page)
{
    CheckBrowseModeAll();

    switch (page) {
    case TypePage:
        m_navigator->setDataSource(m_db, ThemeSource());
        break;
    case MixPage:
    case GraphPage:
    case TabSheet5:
        m_navigator->setDataSource(m_db, MixSource());
        break;
    case ComponentPage:
        m_navigator->setDataSource(m_db, ComponentSource());
        break;
    case DividesPage:
        m_navigator->setDataSource(m_db, DivideSource());
        break;
    default:
        break; // the result and conclusion pages leave the navigator as it was
    }

    if (page == GraphPage) {
        emit comparisonChanged();
    } else if (page == TabSheet5) {
        // The current grade is compared again with the grids detached.
        const DisplaySuspension detached(m_identificationGrids);
        CompareCurrentMix();
    }

    m_actions->setAllowed(m_actions->AddFromMethodAction, page == ComponentPage);
    m_actions->setAllowed(m_actions->AddRecordAction, page <= DividesPage);
    m_actions->setAllowed(m_actions->DeleteRecordAction, page <= DividesPage);
    UpdateAddFromMethodAction();
}

void TMainIdentForm::CompareCurrentMix()
{
    m_identification->compareCurrentGrade();
}

void TMainIdentForm::SetAllReadOnly()
{
    const bool userType = m_db.ThemeTable().isActive() && !m_db.ThemeTable().isEmpty()
                          && m_db.ThemeTable().asBool(CatalogueColumns::GostTheme);
    for (CatalogueGridModel *model : {m_themeModel, m_mixModel, m_compModel})
        model->setUserTypeColumnsReadOnly(!userType);
}

void TMainIdentForm::DisableGrids()
{
    OldSource = m_navigator->dataSource();
    m_navigator->holdButtons();
    m_navigator->setDataSource(m_db, nullptr);
    m_compGrid->detach();
    if (m_inDBModel)
        m_inDBModel->detach();
    if (m_inMixModel)
        m_inMixModel->detach();
    ResultChart()->hide();
}

void TMainIdentForm::EnableGrids()
{
    if (OldSource)
        m_navigator->setDataSource(m_db, OldSource);
    m_navigator->releaseButtons();
    m_compGrid->attach();
    if (m_inDBModel)
        m_inDBModel->attach();
    if (m_inMixModel)
        m_inMixModel->attach();
    ResultChart()->show();
}

void TMainIdentForm::SetIdentificationModels(QAbstractItemModel *inDB, QAbstractItemModel *inMix)
{
    // The grids keep these for good; DisableGrids and EnableGrids detach and
    // attach them.
    delete m_inDBModel;
    delete m_inMixModel;
    m_inDBModel = new DetachableModel(inDB, this);
    m_inMixModel = new DetachableModel(inMix, this);
    m_compareGrid->setModel(m_inDBModel);
    m_identGrid->setModel(m_inMixModel);
}

void TMainIdentForm::CheckPrinters()
{
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        m_actions->setAllowed(m_actions->PrintAction, false);
}

void TMainIdentForm::UpdateAddFromMethodAction()
{
    m_actions->setAllowed(m_actions->AddFromMethodAction,
                          m_pages->currentIndex() == ComponentPage
                              && (!MethodCompList.isEmpty() || !MethodGroupList.isEmpty()));
}

void TMainIdentForm::ThemeDBGridKeyPress()
{
    const TResultSet *set = m_navigator->dataSource();
    if (!set)
        return;
    const bool editing =
        set->state() == TResultSet::State::Edit || set->state() == TResultSet::State::Insert;
    if (editing && set->isModified())
        CheckBrowseModeAll();
}

void TMainIdentForm::GridExit()
{
    CheckBrowseModeAll();
}

void TMainIdentForm::HelpActionExecute()
{
    // F1 opens the guide at the section of the page in use.
    m_helpWindow = HelpManual::open(m_dialogs, m_helpWindow, this,
                                    HelpManual::sectionOfPage(m_pages->currentIndex()));
}

void TMainIdentForm::SetStatusText(const QString &text)
{
    m_statusText->setText(text);
}

QString TMainIdentForm::StatusText() const
{
    return m_statusText->text();
}

QString TMainIdentForm::ChromStatusText() const
{
    return m_chromStatus->text();
}

QString TMainIdentForm::MethodStatusText() const
{
    return m_methodStatus->text();
}

void TMainIdentForm::ShowChromInTitle(const QString &fileName)
{
    const QString caption = QStringLiteral("Идентификация смесей  v.") + GetExeVersion();
    setWindowTitle(fileName.isEmpty() ? caption : fileName + QStringLiteral(" — ") + caption);
}

QString TMainIdentForm::CatalogueStatusText() const
{
    return m_catalogueStatus->text();
}

void TMainIdentForm::CatalogueDamaged(const QString &problem)
{
    m_catalogueStatus->setDamaged();
    m_dialogs.error(m_db.DamagedText(), problem);
}

void TMainIdentForm::letEventsThrough()
{
    // Paint and timer events go through; the user's keys and clicks wait until
    // the operation is over, so no command can start in the middle of it.
    if (m_lettingEventsThrough)
        return;
    // Often enough for the window to stay responsive, seldom enough that a
    // comparison of many grades is not slowed down by a pass per grade.
    if (m_eventsThroughClock.isValid() && m_eventsThroughClock.elapsed() < 40)
        return;
    m_lettingEventsThrough = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_lettingEventsThrough = false;
    m_eventsThroughClock.start();
}
