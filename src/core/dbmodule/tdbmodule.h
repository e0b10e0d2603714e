#pragma once

#include "batchidentifier.h"
#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "cataloguestore.h"
#include "exchangetypes.h"
#include "identtables.h"
#include "methodnames.h"
#include "thememorylist.h"
#include "tresultset.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

class TChromModule;

// The database module: the one connection to the catalogue, its result sets and
// memory tables, and the catalogue operations. Creating it opens the catalogue
// and runs the selection chain, so ThemeTable shows all types, MixTable the grades
// of the first type, and ComponentTable / DivideTable the components and ratios of
// the first grade.
//
// Every instance has its own connection name, so several can live side by side.
class TDBModule : public QObject
{
    Q_OBJECT

    // Declared first: the result sets below are built over the store.
    QString m_databasePath;
    // The store this module opened itself (none when it borrows one); it
    // outlives the result sets that share its connection.
    std::unique_ptr<CatalogueStore> m_ownStore;
    // Every change of the catalogue goes through it; the result sets read and
    // post over its connection.
    CatalogueStore &m_store;

public:
    // Browses the catalogue of a store opened elsewhere, which must outlive
    // the module. Throws CatalogueError when the catalogue cannot be read
    // (damaged, not a catalogue).
    explicit TDBModule(CatalogueStore &store, QObject *parent = nullptr);
    // Opens the catalogue (a file or a server address) with a store of its
    // own. Throws CatalogueError when it cannot be opened (missing, not a
    // file, not an SQLite catalogue). A catalogue this user may not change
    // opens read-only.
    TDBModule(const QString &databasePath, QObject *parent = nullptr,
              int busyTimeoutMs = CatalogueConnection::DefaultBusyTimeoutMs);
    ~TDBModule() override;

    TDBModule(const TDBModule &) = delete;
    TDBModule &operator=(const TDBModule &) = delete;

    // True when the catalogue was opened read-only (this user may not change the
    // file or its folder): everything reads, every edit is refused at once.
    bool IsReadOnly() const;
    // Why the catalogue is read-only: "Каталог … открыт только для чтения …"
    // with the right that is missing.
    QString ReadOnlyText() const;
    // The catalogue's revision as last committed (nothing for one without);
    // throws CatalogueError when it cannot be read.
    std::optional<qint64> Revision() const;
    // The revision with the content fingerprint of the same content; throws
    // CatalogueError when they cannot be read.
    StoredIdentity Identity() const;
    // "Каталог <file> повреждён".
    QString DamagedText() const;
    QString databasePath() const { return m_databasePath; }

    // --- Result sets and memory tables ------------------------------------
    // The linked result sets of the selection chain, to read. They move and
    // change only through the page operations below and the catalogue
    // operations further down.
    const TResultSet &ThemeTable() const { return m_themeTable; } // all types
    const TResultSet &MixTable() const { return m_mixTable; }     // grades of the current type
    const TResultSet &ComponentTable() const
    {
        return m_componentTable;
    } // components of the current grade
    const TResultSet &DivideTable() const { return m_divideTable; } // ratios of the current grade

    // --- The catalogue pages' lists, as the grids edit them ---------------
    // The grids, the memos, the record navigator and the reports move over
    // the four lists and edit them here, naming the page. A post goes
    // through the list's checked write: a row another program changed since
    // it was read is refused and re-read, and PostError reports the refusal.
    enum class Page { Types, Grades, Components, Ratios };
    const TResultSet &PageTable(Page APage) const;
    // The page whose list the set is; nothing for another set.
    std::optional<Page> PageOf(const TResultSet &ASet) const;
    // Makes the 1-based row current (TResultSet::setRecNo: a pending edit of
    // another row is stored first; false when that was refused or the row is
    // out of range).
    bool MoveOnPage(Page APage, int ARecNo);
    enum class Step { First, Prior, Next, Last };
    bool StepOnPage(Page APage, Step AStep);
    // The current row's field takes the value; the row's edit begins.
    // Throws CatalogueError for a read-only or unknown field.
    void SetPageField(Page APage, const QString &AField, const QVariant &AValue);
    // A new row at the end of the list, being edited; false when a pending
    // edit could not be stored first.
    bool AppendOnPage(Page APage);
    bool PostPage(Page APage);
    void CancelPage(Page APage);
    // Stores the page's pending edit when it changed something, drops it
    // otherwise; false when the post was refused.
    bool StorePageEdit(Page APage);
    // True while a row of one of the four lists is being edited or appended.
    bool EditPending() const;
    // Drops the pending edits of the four lists (after a refused store).
    void CancelPendingEdits();
    // The page's list read again, staying on the row with the same key (the
    // first row when it is gone); nothing for a closed list. Throws
    // CatalogueError.
    void RefreshPage(Page APage);
    // The four lists, types first (another program's commit, an undo).
    void RefreshPages();
    // Every type read again, the first current (after a type was added).
    void ReloadTypes();
    // The page's list as the commands read it: its rows (none while closed),
    // whether it has a current row, the current row's key (-1 without one)
    // and a field of the current row as text (empty without a row).
    int PageRowCount(Page APage) const;
    bool PageHasRow(Page APage) const;
    int PageKey(Page APage) const;
    QString PageText(Page APage, const QString &AField) const;
    // What the page's current row is doing, announced by pageStateChanged.
    enum class PageState { Closed, Browsing, Editing, Appending };
    PageState StateOfPage(Page APage) const;
    // Holds the display notifications of one page's list for a scope (an
    // identification run moves through the grades) and gives them back.
    class PageDisplayHeld
    {
    public:
        PageDisplayHeld(TDBModule &module, Page page);
        ~PageDisplayHeld();
        PageDisplayHeld(const PageDisplayHeld &) = delete;
        PageDisplayHeld &operator=(const PageDisplayHeld &) = delete;

    private:
        TResultSet &m_set;
    };

    // Largest keys after an insert.
    const TResultSet &ThemeIndexQuery() const { return m_themeIndexQuery; }
    const TResultSet &MixIndexQuery() const { return m_mixIndexQuery; }
    // Dividend and divisor lists of a new ratio (CreateCompListQuery); the
    // ends are chosen with SetRatioEnds.
    const TResultSet &CompListQuery1() const { return m_compListQuery1; }
    const TResultSet &CompListQuery2() const { return m_compListQuery2; }
    // Makes the components with these keys the chosen dividend (in
    // CompListQuery1) and divisor (in CompListQuery2); false when a list has
    // no such component (that list stays where it was).
    bool SetRatioEnds(int ADividend, int ADivisor);
    // Name synchronisation: the types offered, each with its choice, which
    // only SetThemeChosen changes.
    const TResultSet &ThemeListQuery() const { return m_themeListQuery; }
    const TThemeMemoryList &ThemeMemoryList() const { return m_themeMemoryList; }
    void SetThemeChosen(std::size_t ARow, bool AEnabled);

    // --- State -------------------------------------------------------------
    // The texts the result and comparison reports print.
    QString PrintedOperator() const { return m_printedOperator; }
    QString PrintedEnding() const { return m_printedEnding; }
    QString PrintedProbe() const { return m_printedProbe; }
    void SetPrintedOperator(const QString &text) { m_printedOperator = text; }
    void SetPrintedEnding(const QString &text) { m_printedEnding = text; }
    void SetPrintedProbe(const QString &text) { m_printedProbe = text; }
    // The concentration source (1-4) LoadIdents takes.
    int ConcNumber() const { return m_concNumber; }
    void SetConcNumber(int number) { m_concNumber = number; }
    // While true, a change of the current grade announces gradeScrolled().
    bool AllowScrollEvent() const { return m_allowScrollEvent; }
    void SetAllowScrollEvent(bool allow) { m_allowScrollEvent = allow; }
    // While true, a change of the current type announces typeScrolled().
    bool AllowReadOnlyManage() const { return m_allowReadOnlyManage; }
    void SetAllowReadOnlyManage(bool allow) { m_allowReadOnlyManage = allow; }
    // The grade SaveMixPos remembered.
    int OldMix() const { return m_oldMix; }
    // The answer of the name synchronisation dialog: replace the names.
    bool ReplaceMode() const { return m_replaceMode; }
    void SetReplaceMode(bool replace) { m_replaceMode = replace; }

    // Holds the grade-change announcements off for a scope (an identification
    // run moves through the grades) and gives back what was there.
    class ScrollEventsHeld
    {
    public:
        explicit ScrollEventsHeld(TDBModule &module)
            : m_module(module)
            , m_was(module.m_allowScrollEvent)
        {
            module.m_allowScrollEvent = false;
        }
        ~ScrollEventsHeld() { m_module.m_allowScrollEvent = m_was; }
        ScrollEventsHeld(const ScrollEventsHeld &) = delete;
        ScrollEventsHeld &operator=(const ScrollEventsHeld &) = delete;

    private:
        TDBModule &m_module;
        bool m_was;
    };

    // --- Module-wide helpers -----------------------------------------------
    // DivideTable, ComponentTable, MixTable, ThemeTable back to browsing.
    void CheckBrowseModeAll();
    // Suspend / resume the display notifications (nestable), then let pending
    // user-interface events through once. Operations hold them through a
    // DisplaySuspension of the module, which pairs them.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    // Post-error handler of ThemeTable, MixTable and ComponentTable: the row goes
    // back to its stored values and editRefused() announces the error:
    // "Невозможно внести значение в базу. Пустое или повторяющееся значение"
    // for a refused required or unique value, otherwise "Невозможно внести
    // значение в базу." with the database's reason on the next line.
    void PostError(TResultSet &ADataSet, const CatalogueError &AError);

    // --- Selection chain ---------------------------------------------------
    void ThemeTableAfterScroll();
    void MixTableAfterScroll();
    void MixRequery();
    // Makes the type (the grade) with the key current, the chain following as
    // at any move; false, nothing moved, when the list has no such row.
    bool GoToType(int ATheme);
    bool GoToMix(int AMix);
    // The first type with the name, letter case ignored.
    bool GoToTypeNamed(const QString &AName);
    void ComponentsRequery();
    void DividesRequery();

    // --- Insertion (return the new row's key) ------------------------------
    int InsertTheme(const QString &AName, const QString &AComment);
    int InsertMix(const QString &AName, const QString &AComment, int ATheme);
    int InsertComponent(int AMix, double AMinConc, double AMaxConc, const QString &AName,
                        const QString &AGostName, bool AEnabled, bool AIsGroup);
    // Dividend and divisor are the current rows of CompListQuery1/2.
    int InsertDivide(int AMix, double AMinConc, double AMaxConc, bool AEnabled);
    int InsertEmptyDivide();

    // --- Deletion of the current row (nothing on an empty table) -----------
    void DeleteTheme();
    void DeleteMix();
    void DeleteComponent();
    void DeleteDivide();

    // --- The current rows as the grids read them ----------------------------
    StoredType CurrentTypeRow() const;
    StoredGrade CurrentGradeRow() const;
    StoredComponent CurrentComponentRow() const;
    StoredRatio CurrentRatioRow() const;
    // The store the module reads and writes through, to read (its reads and
    // views); the program changes the catalogue through the store it built
    // and handed to the module and the controllers.
    const CatalogueStore &Store() const { return m_store; }
    // Every result set of the module asks handler when a read or a post
    // failed (a lost connection to a server: TResultSet::ConnectionHandler).
    void SetConnectionHandler(const TResultSet::ConnectionHandler &handler);
    // Reads again the catalogue tables a failed read left closed (a lost
    // connection made again), each following its parent as the chain does.
    void ReopenClosedTables();

    // --- Other catalogue operations ----------------------------------------
    void ClearComponents(int AMix);
    void CreateCompListQuery(bool AFromNew, int AMix);
    void AddCompsFromMethod(const QStringList &AList, bool Group);
    // The method's component and group names the current grade lacks, all in
    // one transaction or none; the component list is read again and ends on
    // its last row. Throws CatalogueError (nothing added).
    void AddMethodNames(const QStringList &AComponents, const QStringList &AGroups);
    // The components and groups of the current grade, the ends a new ratio
    // may have (none without a grade).
    QList<StoredComponent> CurrentGradeComponents() const;
    // A new ratio of the current grade, switched on, without limits; the
    // ratio list is read again. Throws CatalogueError (a missing end too).
    int AddRatio(int ADividend, int ADivisor);
    // How many ratios of the catalogue name the current component (0 without one).
    int RatiosOfCurrentComponent() const;
    void FillThemeMemoryList();
    void ReplaceComponents();
    void SaveMixPos();
    void RestoreMixPos();

    // --- Identification (defined in ident/) --------------------------------
    // The chromatogram's components and groups.
    const InMixTable &InMix() const { return m_inMix; }
    // The demands and verdicts of the grade compared last.
    const InDBTable &InDB() const { return m_inDB; }
    // Moves InDB's cursor (the chart's walk over it ends on its last row).
    void SetInDBRow(int ARow);
    // Gives InDB back the rows a report's walk over the grades replaced.
    void RestoreInDB(const InDBTable &ARows);
    // The matching grades of the current type; its current row is the one
    // PositionOnMix goes to, chosen with SetResultRow.
    const ResultMemoryTable &ResultTable() const { return m_resultTable; }
    void SetResultRow(int ARow);
    // The method's component and group names the comparison knows (its own
    // copy of the window's lists); LoadIdents takes them from the chromatogram.
    const MethodNames &IdentMethod() const { return m_identMethod; }
    // The identification proper: LoadIdents takes the chromatogram through
    // it, AllMixCompare gives it the grades of the current type and compares.
    // The command-line tool compares a batch of files through the same one.
    const BatchIdentifier &IdentBatch() const { return m_identBatch; }
    // The grades the next CompareHeldGrades compares (read by the caller,
    // once for a batch of chromatograms).
    void HoldGrades(GradeSet AGrades);
    // Compares the chromatogram InMix holds with the grades held, into
    // ResultTable and InDB, moving no cursor; visit sees every grade. Returns
    // the 1-based row of the closest grade, or NoClosestGrade.
    int CompareHeldGrades(const GradeComparison::GradeVisitor &AVisit = {});
    // The same with grades and a chromatogram held elsewhere (a batch over
    // every type keeps each type's grades and names apart).
    int CompareWith(const BatchIdentifier &ABatch, const InMixTable &AInMix,
                    const MethodNames &AMethod, const GradeComparison::GradeVisitor &AVisit = {});
    // Announces letEventsThrough(): where a long operation may let pending
    // user-interface events through (between grades, between names, around
    // DisableControls). The core never pumps the event loop by itself.
    void LetEventsThrough() { emit letEventsThrough(); }

    // InMix (and IdentMethod) from the chromatogram the module holds, with the
    // concentration chosen by ConcNumber.
    void LoadIdents(const TChromModule &AChrom);
    void SetMethodNames(const MethodNames &ANames);
    void FillDBComps();
    void AnalisMix();
    // Compares the current grade; true when it matches, its deviation in ASS.
    // The display of ComponentTable, ResultTable and InMix is suspended for the
    // comparison (one level, given back at the end, also on an error).
    bool CompareOneMix(double &ASS, bool Mess = false);
    // Compares every grade of the current type into ResultTable; the 1-based
    // row of the closest grade, or NoClosestGrade. The current grade stays current. The
    // display is suspended for the run as by CompareOneMix.
    int AllMixCompare();
    // Makes the grade of the current ResultTable row the current grade; false
    // (nothing moved) without a current row or when that grade is gone.
    bool PositionOnMix();
    QString GetProbeText(const TChromModule &AChrom) const;

    // --- Exchange of types (tdbmoduleexchange.cpp) -------------------------
    // The type trees are read and written with statements (exchange/); the
    // cursors are not walked, so no grade-change callback fires per grade. Each
    // operation moves the cursors once at its end, where a walk would leave them.
    //
    // Writes the type at the type cursor (AOnlyCurrent) or every type to the
    // exchange file AFileName, replacing it; a failed write leaves the earlier
    // file as it was. Afterwards the type cursor stands on the type after the
    // one written (or on the last type). Throws ExchangeError, CatalogueError.
    void ExportUserTypes(const QString &AFileName, bool AOnlyCurrent);
    // Creates one new user type for every type of the file, with new grades,
    // components and ratios, in one transaction: everything or nothing. In copy
    // mode every type is named ANewName. The type cursor ends on the last type.
    // Returns the keys of the types this import created (other programs' new
    // types, which the re-read type list also shows, are not among them).
    // Throws ExchangeError (file, markup, values) or CatalogueError.
    QList<int> ImportUserType(const QString &AFileName, bool ACopyMode, const QString &ANewName);
    // The same for types already read; returns the keys of the new types.
    QList<int> ImportThemes(const QList<ExchangeTheme> &AThemes, bool ACopyMode,
                            const QString &ANewName);
    // One grade of type ATheme with its components and ratios.
    void ImportMix(const ExchangeMix &AMix, int ATheme);
    // The type at the cursor, or every type, as the exchange file holds them.
    // Stores a pending grid edit first; moves no cursor.
    QList<ExchangeTheme> ExchangeThemes(bool AOnlyCurrent);
    // Duplicates the current type as a new user type named AName, cut to 99
    // characters. No file is involved.
    void CopyCurrentPosition(const QString &AName);

signals:
    // The display notifications are back on after DisableControls: the views
    // of the module's tables must re-read everything.
    void displayRefreshNeeded();
    // After every change of the current type, while AllowReadOnlyManage.
    void typeScrolled();
    // After every change of the current grade, while AllowScrollEvent: compare
    // the grade and redraw the graph.
    void gradeScrolled();
    // A long operation may let pending user-interface events through here: the
    // window does, and makes sure no command can start meanwhile.
    void letEventsThrough();
    // An edit of a catalogue table was refused; the row is back at its stored
    // values. The window shows the error; nothing in the core does.
    void editRefused(const VelmarError &error);
    // The current row of a page's list began or ended an edit or an append
    // (or the list was opened or closed).
    void pageStateChanged(TDBModule::Page page, TDBModule::PageState state);

private:
    // Test fixtures put rows into the memory tables and move the lists' cursors.
    friend struct ModuleTablesForTests;

    // Over the borrowed store, or over the store of its own.
    TDBModule(CatalogueStore *borrowed, std::unique_ptr<CatalogueStore> own, QString path,
              QObject *parent);
    void DataModuleCreate();
    void setupResultSets();
    int currentKey(const TResultSet &set, const QString &keyColumn) const;
    TResultSet &page(Page APage);
    // pageStateChanged follows the four lists' states.
    void announcePageStates();
    // The keys of the type at the cursor or of every type, after storing a
    // pending grid edit.
    QList<int> exchangeKeys(bool AOnlyCurrent);

    TResultSet m_themeTable;
    TResultSet m_mixTable;
    TResultSet m_componentTable;
    TResultSet m_divideTable;
    TResultSet m_themeIndexQuery;
    TResultSet m_mixIndexQuery;
    TResultSet m_compListQuery1;
    TResultSet m_compListQuery2;
    TResultSet m_themeListQuery;
    TThemeMemoryList m_themeMemoryList;

    QString m_printedOperator;
    QString m_printedEnding;
    QString m_printedProbe;
    int m_concNumber = 1;
    bool m_allowScrollEvent = false;
    bool m_allowReadOnlyManage = false;
    int m_oldMix = 0;
    bool m_replaceMode = false;

    InMixTable m_inMix;
    InDBTable m_inDB;
    ResultMemoryTable m_resultTable;
    MethodNames m_identMethod;
    BatchIdentifier m_identBatch;

    int m_disableCount = 0;
    // While set, a move of the type cursor does not re-read the grades: an
    // operation that moves it twice re-reads once, at its last move.
    bool m_chainHeld = false;
};
