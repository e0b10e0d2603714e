#pragma once

#include "batchidentifier.h"
#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "exchangetypes.h"
#include "identtables.h"
#include "methodnames.h"
#include "thememorylist.h"
#include "tresultset.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class Dialogs;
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

    // Declared first: the result sets below are built with the connection name.
    QString m_databasePath;
    Dialogs &m_dialogs;
    QString m_connectionName;
    int m_busyTimeoutMs;

public:
    // Throws CatalogueError when the catalogue cannot be opened (missing, not a
    // file, not an SQLite catalogue). A catalogue this user may not change opens
    // read-only.
    TDBModule(const QString &databasePath, Dialogs &dialogs, QObject *parent = nullptr,
              int busyTimeoutMs = CatalogueConnection::DefaultBusyTimeoutMs);
    ~TDBModule() override;

    TDBModule(const TDBModule &) = delete;
    TDBModule &operator=(const TDBModule &) = delete;

    // The connection, for statements and transactions of other parts.
    QSqlDatabase IdentConnect() const;
    // True when the catalogue was opened read-only (this user may not change the
    // file or its folder): everything reads, every edit is refused at once.
    bool IsReadOnly() const;
    QString databasePath() const { return m_databasePath; }
    Dialogs &dialogs() const { return m_dialogs; }

    // Runs one INSERT, UPDATE or DELETE with named parameters (":Name"), the
    // values bound by name; returns the key of an inserted row. Throws
    // CatalogueError when the database rejects the statement.
    qint64 IdentCommand(const QString &sql, const QVariantMap &params = {});

    // --- Result sets -------------------------------------------------------
    // The linked result sets of the selection chain.
    TResultSet ThemeTable;     // all types
    TResultSet MixTable;       // grades of the current type
    TResultSet ComponentTable; // components of the current grade
    TResultSet DivideTable;    // ratios of the current grade (DivideFull)
    // Largest keys after an insert.
    TResultSet ThemeIndexQuery;
    TResultSet MixIndexQuery;
    // Dividend and divisor lists of a new ratio.
    TResultSet CompListQuery1;
    TResultSet CompListQuery2;
    // Name synchronisation.
    TResultSet MixListQuery;
    TResultSet ThemeListQuery;
    TResultSet CompReplaceQuery;

    TThemeMemoryList ThemeMemoryList;

    // --- State -------------------------------------------------------------
    QString PrintedOperator;
    QString PrintedEnding;
    QString PrintedProbe;
    int ConcNumber = 1;
    bool AllowScrollEvent = false;
    bool AllowReadOnlyManage = false;
    int OldMix = 0;
    bool ReplaceMode = false;

    // --- Hooks into the main window ----------------------------------------
    // After every change of the current type, while AllowReadOnlyManage.
    std::function<void()> OnSetAllReadOnly;
    // After every change of the current grade, while AllowScrollEvent: compare
    // the grade and redraw the graph.
    std::function<void()> OnMixScrolled;

    // --- Module-wide helpers -----------------------------------------------
    // DivideTable, ComponentTable, MixTable, ThemeTable back to browsing.
    void CheckBrowseModeAll();
    // Suspend / resume the display notifications (nestable), then let pending
    // user-interface events through once.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    // Post-error handler of ThemeTable, MixTable and ComponentTable: the row goes
    // back to its stored values and the message box is shown: "Невозможно
    // внести значение в базу. Пустое или повторяющееся значение" for a refused
    // required or unique value, otherwise "Невозможно внести значение в базу."
    // with the database's reason on the next line.
    void PostError(TResultSet &ADataSet, const CatalogueError &AError);

    // --- Selection chain ---------------------------------------------------
    void ThemeTableAfterScroll();
    void MixTableAfterScroll();
    void MixRequery();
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

    // --- Other catalogue operations ----------------------------------------
    void ClearComponents(int AMix);
    void CreateCompListQuery(bool AFromNew, int AMix);
    void AddCompsFromMethod(const QStringList &AList, bool Group);
    void FillThemeMemoryList();
    void ReplaceComponents();
    void SaveMixPos();
    void RestoreMixPos();

    // --- Identification (defined in ident/) --------------------------------
    InMixTable InMix;              // components and groups of the chromatogram
    InDBTable InDB;                // demands and verdicts of the grade compared last
    ResultMemoryTable ResultTable; // matching grades of the current type
    // The method's component and group names the comparison knows (its own
    // copy of the window's lists); LoadIdents takes them from the chromatogram.
    MethodNames IdentMethod;
    // The identification proper: LoadIdents takes the chromatogram through
    // it, AllMixCompare gives it the grades of the current type and compares.
    // The command-line tool compares a batch of files through the same one.
    BatchIdentifier IdentBatch;
    // Where a long operation may let pending user-interface events through
    // (between grades, between names, around DisableControls): the window sets
    // it and makes sure no command can start meanwhile. The core never pumps
    // the event loop by itself; without a hook nothing happens.
    std::function<void()> OnLetEventsThrough;
    void LetEventsThrough()
    {
        if (OnLetEventsThrough)
            OnLetEventsThrough();
    }
    // After PositionOnMix made a grade current: refresh the report's graph.
    std::function<void()> OnSetReportGraph;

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
    // row of the closest grade, or 0. The current grade stays current. The
    // display is suspended for the run as by CompareOneMix.
    int AllMixCompare();
    // Makes the grade of the current ResultTable row the current grade.
    void PositionOnMix();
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

private:
    void DataModuleCreate();
    void IdentConnectBeforeConnect();
    void setupResultSets();
    int currentKey(const TResultSet &set, const QString &keyColumn) const;
    void requeryChild(TResultSet &set, const QString &sql, const QString &param, int key);

    int m_disableCount = 0;
    // While set, a move of the type cursor does not re-read the grades: an
    // operation that moves it twice re-reads once, at its last move.
    bool m_chainHeld = false;
};
