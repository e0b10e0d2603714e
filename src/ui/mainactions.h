#pragma once

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>

class QAction;

// The commands of the main window, shared by its menus and tool bar (caption,
// hint, icon, shortcut and enabled state). A command runs only once a handler
// is wired to it: until then it stays disabled, whatever the window's rules
// would allow, so no button silently does nothing.
class MainActions : public QObject
{
    Q_OBJECT

public:
    explicit MainActions(QObject *parent = nullptr);

    // Catalogue editing.
    QAction *UndoAction;
    QAction *RedoAction;
    QAction *AddRecordAction;
    QAction *DeleteRecordAction;
    QAction *AddFromMethodAction;
    QAction *DeleteAllCompsAction;
    QAction *DoubleAction;
    QAction *SynchroAction;
    QAction *ImportAction;
    QAction *ExportAction;
    // Chromatograms and methods.
    QAction *MethodOpenAction;
    QAction *OpenChromFileActionConc1;
    QAction *OpenChromFileActionConc2;
    QAction *OpenChromFileActionConc3;
    QAction *OpenChromFileActionConc4;
    QAction *CalcAction;
    // Reports.
    QAction *PreviewAction;
    QAction *PrintAction;
    QAction *PrinterSetupAction;
    // Window and help.
    QAction *ExitAction;
    QAction *HelpAction;
    QAction *AboutAction;
    QAction *HistoryAction; // «Журнал изменений» of the catalogue

    // Every command, for menus, tests and the busy guard.
    QList<QAction *> all() const { return m_all; }

    // The captions of Undo and Redo naming the step each would take
    // ("Отменить: Максимал. Бензол 6 → 5"), empty when there is none; the
    // command is allowed only when there is one.
    void setUndoSteps(const QString &undoName, const QString &redoName);

    // Runs handler when the command is triggered; from now on the command is
    // enabled whenever the window's rules allow it.
    void wire(QAction *action, std::function<void()> handler);
    bool isWired(QAction *action) const;

    // The window's rule for a command; it shows only once the command is wired.
    void setAllowed(QAction *action, bool allowed);
    bool isAllowed(QAction *action) const;

    // While a long operation lets events through, no command may start.
    void setBusy(bool busy);

private:
    QAction *make(const char *name, const QString &caption, const QString &hint,
                  const QString &shortcut, const QString &icon, int fallback, bool allowed);
    void apply(QAction *action);

    QList<QAction *> m_all;
    QHash<QAction *, bool> m_allowed;
    QHash<QAction *, bool> m_wired;
    bool m_busy = false;
};
