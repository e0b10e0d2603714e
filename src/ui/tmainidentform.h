#pragma once

#include "displaysuspension.h"
#include "helpwindow.h"
#include "recentchromfiles.h"
#include "reporttexts.h"
#include "windowcontrollers.h"

#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class CatalogueController;
class CatalogueGrid;
class CatalogueGridModel;
class CatalogueItemDelegate;
class CatalogueStatus;
class ConnectionController;
class DataFieldLabel;
class DataMemo;
class DetachableModel;
class Dialogs;
class IdentificationController;
class MainActions;
class NearestGradesPanel;
class PrintController;
class QAbstractItemModel;
class QLabel;
class QMenu;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QTimer;
class QToolButton;
class RecordNavigator;
class TChromModule;
class TDBModule;
class TPrintForm;
class TResultChart;
class TResultSet;

// The program's main window: the catalogue on four pages (types, grades,
// components, ratios) and, once a chromatogram is open, four pages of
// identification results; the menus, the tool bar with its commands and the
// record navigator, the selection header and the status bar. It works through
// the controllers the program's start-up built (WindowControllers) and owns
// none of them: the catalogue controller's browsing object (TDBModule) gives
// the lists its grids show and edit in place; every command is a controller's.
// Its dialogs read through the controllers too.
class TMainIdentForm : public QMainWindow
{
    Q_OBJECT

public:
    // Page indices; hidden pages count too.
    enum Page {
        TypePage = 0,
        MixPage = 1,
        ComponentPage = 2,
        DividesPage = 3,
        GraphPage = 4,
        TabSheet5 = 5,
        ResultPage = 6,
        EndingPage = 7,
    };

    TMainIdentForm(const WindowControllers &controllers, Dialogs &dialogs,
                   QWidget *parent = nullptr);
    ~TMainIdentForm() override;

    // Brings the window to the front: restores it when minimised, otherwise
    // shows, raises and activates it. A second start of the program asks for this.
    void BringToFront();

    // Start: caption, pages, remembered type and placement, editability.
    void FormCreate();
    // Closing: pending edits of the catalogue tables are stored.
    void FormClose();
    // Destruction: the current type's name is remembered (once).
    void FormDestroy();

    // Makes a page active without the steps of a page change (program code
    // showing a page).
    void ShowPage(int page);
    // What follows the user's choice of a page.
    void MainPageControlChange(int page);
    // Editability of the catalogue columns for the current type.
    void SetAllReadOnly();
    // Detach / re-attach the grids and the chart that show identification data.
    // Operations hold them through a DisplaySuspension of IdentificationGrids().
    void DisableGrids();
    void EnableGrids();
    // The grids and the chart that show identification data as one display,
    // suspended by DisableGrids and resumed by EnableGrids.
    DisplayControls &IdentificationGrids() { return m_identificationGrids; }
    void CheckPrinters();
    void UpdateAddFromMethodAction();
    // Enter in a catalogue grid: stores the navigator's table when it has changes.
    void ThemeDBGridKeyPress();
    // The focus left a catalogue grid: pending edits are stored.
    void GridExit();
    void HelpActionExecute();
    HelpWindow *Help() const { return m_helpWindow; }

    // Compares the current grade again; a failure is shown.
    void CompareCurrentMix();

    // Stores the pending edits of the four catalogue tables. A refused edit
    // is reported, and the row returns to its stored values.
    void CheckBrowseModeAll();

    // The status bar's text.
    void SetStatusText(const QString &text);
    QString StatusText() const;
    // The chromatogram open (its file name) and the method read last, each in a
    // place of its own in the status bar, so messages do not hide them.
    QString ChromStatusText() const;
    QString MethodStatusText() const;
    // The status bar's note of the catalogue and its revision.
    QString CatalogueStatusText() const;
    // The connection to a server catalogue, lost and made again.
    ConnectionController &Connection() const { return *m_connection; }
    CatalogueStatus *CatalogueStatusLabel() const { return m_catalogueStatus; }
    // The catalogue file is damaged (SQLite's findings in problem): said in a
    // box and, from now on, in the status bar.
    void CatalogueDamaged(const QString &problem);

    // Widgets and parts, for the window's other commands and for tests.
    QTabWidget *MainPageControl() const { return m_pages; }
    QTabWidget *InChromPageControl() const { return m_inChromPages; }
    MainActions &Actions() const { return *m_actions; }
    RecordNavigator &Navigator() const { return *m_navigator; }
    QToolButton *OpenButton() const { return m_openButton; }
    CatalogueGrid *ThemeDBGrid() const { return m_themeGrid; }
    CatalogueGrid *MixDBGrid() const { return m_mixGrid; }
    CatalogueGrid *CompGrid() const { return m_compGrid; }
    CatalogueGrid *DivideDBGrid() const { return m_divideGrid; }
    QTableView *InChromCompareGrid() const { return m_compareGrid; }
    QLabel *CompareGradeLabel() const { return m_compareGradeLabel; }
    QTableView *InChromIdentGrid() const { return m_identGrid; }
    QTableView *ResultGrid() const { return m_resultGrid; }
    // Under an empty result grid: the nearest grades and what they fail.
    NearestGradesPanel *NearestGrades() const { return m_nearestGrades; }
    // Made on first use.
    TResultChart *ResultChart();
    DataMemo *ThemeCommentMemo() const { return m_themeComment; }
    DataMemo *MixCommentMemo() const { return m_mixComment; }
    QPlainTextEdit *EndingMemo() const { return m_endingMemo; }
    QPlainTextEdit *ProbaMemo() const { return m_probaMemo; }
    QLineEdit *OperatorEdit() const { return m_operatorEdit; }
    QLabel *ChromDateTimeEdit() const { return m_chromDateTime; }
    DataFieldLabel *SelectedTypeLabel() const { return m_selectedType; }
    DataFieldLabel *SelectedMixLabel() const { return m_selectedMix; }

    // The identification grids' models, given by the identification views;
    // DisableGrids / EnableGrids take them away and give them back.
    void SetIdentificationModels(QAbstractItemModel *inDB, QAbstractItemModel *inMix);

    // The data sources of the catalogue pages.
    const TResultSet *ThemeSource() const;
    const TResultSet *MixSource() const;
    const TResultSet *ComponentSource() const;
    const TResultSet *DivideSource() const;

    // The navigator's source saved by DisableGrids; none at start.
    const TResultSet *OldSource = nullptr;
    // Names of the components and of the groups of the method last read,
    // compared ignoring letter case.
    QStringList MethodCompList;
    QStringList MethodGroupList;

    // --- Reports (tmainidentform_print.cpp) ---------------------------------
    // "Просмотр отчета" and "Печать отчета": the print settings dialog in
    // preview or print mode.
    void PreviewActionExecute();
    void PrintActionExecute();
    // "Настройка печати": the printer and paper later reports go to.
    void PrinterSetupActionExecute();
    // The conclusion page's operator, conclusion and sample texts go to the
    // module for the reports, then the dialog opens on the page that fits the
    // window's page; its choices are stored when it closes.
    void ShowPrintDialog(bool APreviewMode);
    // The operator, conclusion and sample texts as typed on the conclusion page.
    ReportTexts CapturedTexts() const;
    // The print settings dialog, made once and kept.
    TPrintForm *PrintForm();
    // The controller of the report commands.
    PrintController &PrintCommands() { return *m_print; }
    // --- Chromatograms, methods and the identification views -------------
public:
    // The four chromatogram commands: the open dialog, then LoadFile for
    // concentration source 1-4; nothing when the user cancels.
    void OpenChromFileActionConc1Execute();
    void OpenChromFileActionConc2Execute();
    void OpenChromFileActionConc3Execute();
    void OpenChromFileActionConc4Execute();
    // Opens a chromatogram for a concentration source and identifies it
    // against the current type. A missing file does nothing; a file that
    // cannot be read or is of an old format leaves the results shown as they
    // were (the concentration source changes all the same).
    void LoadFile(const QString &AFileName, int AConcNumber);
    // A file handed over by a later start of the program or dropped on the
    // window: opened for source 1 once no operation or modal dialog is running.
    void OpenHandedOverFile(const QString &AFileName);
    void MethodOpenActionExecute();
    // The method's component and group names into MethodCompList and
    // MethodGroupList (the components grid's drop-down lists).
    void FormComponentsPickList();
    // Redraws the chart from InDB.
    void FillComponentArray();
    // Compares every grade of the current type with the chromatogram, the
    // views detached meanwhile and re-attached whatever happens.
    void RunIdentification();
    void CalcActionExecute();
    void ResultGridDblClick();
    void ResultChartDblClick();
    // The reports' graph of the grade compared last, as the chart shows it
    // (its zoom too): 850 x 690 on white.
    QImage ChartPicture();
    // The "Файл" menu's list of the last chromatograms opened.
    QMenu *RecentChromMenu() const;
    // The controller of the identification and report commands, over the
    // identification session (the closest grade, the reports' texts).
    IdentificationController &Identification() const { return *m_identification; }

private:
    void SetupChromCommands();
    void openChromFile(int AConcNumber);
    void fillRecentChromMenu();
    // Writes the chromatograms opened since the last write into the settings.
    void storeRecentChroms();
    QMenu *m_recentChromMenu = nullptr;
    // Opened chromatograms waiting to be written to the settings: the write
    // (a sync to disk) comes a moment after the results are on screen.
    QList<RecentChromFiles::Entry> m_recentToStore;
    QTimer *m_recentStoreTimer = nullptr;
    // When events were last let through during a long operation.
    QElapsedTimer m_eventsThroughClock;

signals:
    // The comparison of the current grade (InDB) was made again: the chart and
    // the comparison grid redraw.
    void comparisonChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

    // --- Following the catalogue (tmainidentform_follow.cpp) ----------------
public:
    // The type, grade, component and ratio lists read again when the
    // catalogue's revision moved since they were read, each staying on its
    // row by key; a current row deleted meanwhile gives way to its
    // neighbour, which the status bar says. Waits while a row is being
    // edited. Runs by itself on every revision the session sees move.
    void FollowCatalogue();

private:
    void createCatalogueFollowing();
    std::optional<qint64> m_listsRevision;
    bool m_followScheduled = false;

private:
    void createPages();
    QWidget *createTypePage(QWidget *parent);
    QWidget *createMixPage(QWidget *parent);
    QWidget *createResultPages(QWidget *parent);
    QWidget *createEndingPage(QWidget *parent);
    QWidget *createSelectionHeader(QWidget *parent);
    void createCatalogueModels();
    void createCommands();
    void createMenus();
    void createToolBar();
    void letEventsThrough();
    QStringList pickList() const;
    void createPrintCommands();

    TDBModule &m_db; // the catalogue controller's browsing object
    const TChromModule &m_chrom;
    Dialogs &m_dialogs;

    MainActions *m_actions;
    RecordNavigator *m_navigator;
    QToolButton *m_openButton = nullptr;
    QTabWidget *m_pages = nullptr;
    QTabWidget *m_inChromPages = nullptr;
    QLabel *m_compareGradeLabel = nullptr;
    CatalogueGrid *m_themeGrid = nullptr;
    CatalogueGrid *m_mixGrid = nullptr;
    CatalogueGrid *m_compGrid = nullptr;
    CatalogueGrid *m_divideGrid = nullptr;
    CatalogueGridModel *m_themeModel = nullptr;
    CatalogueGridModel *m_mixModel = nullptr;
    CatalogueGridModel *m_compModel = nullptr;
    CatalogueGridModel *m_divideModel = nullptr;
    QTableView *m_compareGrid = nullptr;
    QTableView *m_identGrid = nullptr;
    QTableView *m_resultGrid = nullptr;
    NearestGradesPanel *m_nearestGrades = nullptr;
    // What the comparison and identification grids show: InDB and InMix,
    // detachable.
    QPointer<DetachableModel> m_inDBModel;
    QPointer<DetachableModel> m_inMixModel;
    QWidget *m_graphPage = nullptr;
    TResultChart *m_chart = nullptr;
    DataMemo *m_themeComment = nullptr;
    DataMemo *m_mixComment = nullptr;
    QPlainTextEdit *m_endingMemo = nullptr;
    QPlainTextEdit *m_probaMemo = nullptr;
    QLineEdit *m_operatorEdit = nullptr;
    QLabel *m_chromDateTime = nullptr;
    QLabel *m_statusText = nullptr;
    QLabel *m_chromStatus = nullptr;
    QPointer<HelpWindow> m_helpWindow; // made at the first F1, kept for the session
    QLabel *m_methodStatus = nullptr;
    // Names the open chromatogram in the window title.
    void ShowChromInTitle(const QString &fileName);
    CatalogueStatus *m_catalogueStatus = nullptr;
    DataFieldLabel *m_selectedType = nullptr;
    DataFieldLabel *m_selectedMix = nullptr;

    bool m_created = false;
    bool m_destroyed = false;
    bool m_lettingEventsThrough = false;
    bool m_showingPage = false;
    QString m_findText; // what Ctrl+F looked for last

    // --- Catalogue commands (tmainidentform_catalogue.cpp) -------------------
public:
    // The controller that runs the catalogue commands.
    CatalogueController &CatalogueCommands() const;
    void N29Click(); // "О программе"
    // The current type is a standard type: the types grid keeps its name
    // read-only (SetAllReadOnly).
    bool CurrentTypeIsStandard() const;
    // Says in the status bar why text typed on a grid's cell changed nothing.
    void SayWhyCellIsProtected(const CatalogueGrid &grid, const QModelIndex &index);

private:
    void createCatalogueCommands();
    CatalogueController *m_catalogue;
    IdentificationController *m_identification;
    PrintController *m_print;
    ConnectionController *m_connection;
    TPrintForm *m_printForm = nullptr;

    class GridsDisplay final : public DisplayControls
    {
    public:
        explicit GridsDisplay(TMainIdentForm &form)
            : m_form(form)
        {
        }
        void disableControls() override { m_form.DisableGrids(); }
        void enableControls() override { m_form.EnableGrids(); }

    private:
        TMainIdentForm &m_form;
    };
    GridsDisplay m_identificationGrids{*this};
};
