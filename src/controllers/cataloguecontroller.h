#pragma once

#include "cataloguestore.h"
#include "catalogueundo.h"
#include "tdbmodule.h"
#include "thememorylist.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class CatalogueError;
class ConnectionController;
class Dialogs;

// The window's catalogue commands over the database module and Dialogs:
// adding and deleting records, duplicating, clearing, adding the method's
// names, synchronising names, import and export. Every change stores pending
// grid edits first and shows a refusal once with its own message; the
// operations either complete or leave the catalogue as it was.
//
// The program's start-up builds it over the database module (the window's
// browsing object) and the undo steps, before the window; the window then
// supplies what only it knows (whether the current type is a standard type,
// as its grids show it) and its two dialogs of ratios and of names, and turns
// pageWanted() into a page change. The window's dialogs read what they show
// through it: the audit trail, the types offered for name synchronisation,
// the catalogue's location and identity.
class CatalogueController : public QObject
{
    Q_OBJECT

public:
    // The catalogue pages, as the window numbers them.
    enum Page { TypesPage = 0, GradesPage = 1, ComponentsPage = 2, RatiosPage = 3 };

    CatalogueController(TDBModule &module, CatalogueUndo &undo, Dialogs &dialogs,
                        QObject *parent = nullptr);

    // The lists the window's grids show and edit in place, and the selection
    // chain they follow.
    TDBModule &browser() const { return m_module; }

    // Whether the current type is a standard type, whose records no command
    // adds or deletes (the window's rule, as its grids show it); until it is
    // given, no type counts as standard.
    void setStandardTypeRule(std::function<bool()> standardType);

    // The window's dialog of a new ratio (after the component lists were
    // made), and of the names to synchronise (it sets the module's replace
    // mode when the user chose to replace).
    void setRatioDialog(std::function<void()> ask) { m_askRatio = std::move(ask); }
    void setNameSyncDialog(std::function<void()> ask) { m_askNameSync = std::move(ask); }
    // The connection to a server catalogue: a change that met a lost
    // connection waits for the server and is tried once more.
    void setConnection(ConnectionController *connection) { m_connection = connection; }

    // Stores the pending edits of the four catalogue tables. A refused edit
    // is reported, and the row returns to its stored values. False when an
    // edit was refused (so a caller about to close can ask first).
    bool storePendingEdits();
    // False, after saying so once, when the catalogue was opened read-only.
    bool writable();
    // Runs a change of the catalogue after storing pending edits; a refusal
    // of the database or a bad file is shown with its own message. True when
    // the change went through.
    bool runChange(const std::function<void()> &change);

    // The ratio dialog's two lists: the components and groups of the current
    // grade (none, the failure shown, when they cannot be read).
    QList<StoredComponent> ratioEnds();
    // Adds a ratio of the two components to the current grade; a refusal is
    // shown. True when it was added.
    bool addRatio(int dividend, int divisor);

    // The commands. Pages above RatiosPage do nothing.
    void addRecord(int page);
    void deleteRecord(int page);
    void duplicateType();
    void deleteAllComponents();
    // The method's names into the current grade, all or none.
    void addFromMethod(const QStringList &components, const QStringList &groups);
    void synchroniseNames();
    void importType();
    void exportType();

    // --- What the window's dialogs read ----------------------------------
    // The name synchronisation dialog: the types offered (read by
    // synchroniseNames before the dialog opens), the choice of one, and the
    // answer (true: replace the names in the types chosen).
    const TThemeMemoryList &nameSyncTypes() const;
    void chooseNameSyncType(std::size_t row, bool chosen);
    void answerNameSync(bool replace);
    // The audit trail, newest first. Throws VelmarError when it cannot be read.
    QList<AuditHistory::Entry> history() const;
    // The catalogue as the program opened it: a file path or a server address
    // (with its password; callers show it without).
    QString location() const;
    // The revision with the fingerprint of the same content. Throws
    // CatalogueError when they cannot be read.
    StoredIdentity identity() const;

    // The window's own edits, one step each, undone and redone in reverse
    // order; a refusal is shown and the step stays where it was.
    CatalogueUndo &undoSteps() { return m_undo; }
    void undo();
    void redo();

signals:
    // A command shows its result on this catalogue page.
    void pageWanted(int page);

private:
    // True when the failure was a lost connection, made again since.
    bool reconnected(const CatalogueError &error);
    // Runs action; should it fail on a lost connection that is made again,
    // runs it once more. Any other failure, or a second one, goes on up.
    void retriedOnReconnect(const std::function<void()> &action);

    int m_refusedEdits = 0; // edits the catalogue refused so far, counted as they are shown
    ConnectionController *m_connection = nullptr;
    // runChange, recorded as one undo step named name: the current type's
    // rows and any type the change creates, read before and after it.
    bool runRecorded(const QString &name, const std::function<void()> &change);
    // A grid row back at browsing: a step from the row as its edit began to
    // the row stored, when it was stored changed.
    void watchGridEdits();
    void gridRowPosted(TDBModule::Page page);
    // The current row of the page, as one kind of CatalogueRows.
    CatalogueRows currentRow(TDBModule::Page page) const;
    // Shows what the catalogue holds after an undo or a redo.
    void showStored();

    // The question before deleting the current component, naming its ratios.
    QString componentDeletionQuestion();

    TDBModule &m_module;
    Dialogs &m_dialogs;
    std::function<bool()> m_standardType;
    std::function<void()> m_askRatio;
    std::function<void()> m_askNameSync;
    CatalogueUndo &m_undo;
    // Per page: the row as it was when its edit began.
    QHash<TDBModule::Page, CatalogueRows> m_editStart;
};
