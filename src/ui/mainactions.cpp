/*
 * Creates the main window's commands and keeps each one's enabled state as the product of three
 * facts stored apart: whether a handler is wired, whether the window's rule allows it, and whether
 * a long operation is running. Every setter changes its own fact and then calls apply, which
 * recomputes setEnabled from all three. So clearing busy or allowing a command again restores
 * exactly what the other facts say. Commands start unwired and therefore disabled until wire is
 * called for them.
 */
#include "mainactions.h"

#include "themeicons.h"

#include <QAction>

MainActions::MainActions(QObject *parent)
    : QObject(parent)
{
    using SP = QStyle::StandardPixmap;
    const QString none;
    // name, caption, hint, shortcut, icon, fallback icon, allowed at start
    UndoAction = make("UndoAction", QStringLiteral("&Отменить"), none, QStringLiteral("Ctrl+Z"),
                      QStringLiteral("edit-undo"), SP::SP_ArrowBack, false);
    RedoAction = make("RedoAction", QStringLiteral("&Повторить"), none, QStringLiteral("Ctrl+Y"),
                      QStringLiteral("edit-redo"), SP::SP_ArrowForward, false);
    AddRecordAction = make("AddRecordAction", QStringLiteral("&Добавить запись"),
                           QStringLiteral("Добавить запись"), QStringLiteral("Ctrl+Ins"),
                           QStringLiteral("list-add"), SP::SP_FileDialogNewFolder, true);
    DeleteRecordAction = make("DeleteRecordAction", QStringLiteral("&Удалить запись"), none, none,
                              QStringLiteral("list-remove"), SP::SP_TrashIcon, true);
    AddFromMethodAction =
        make("AddFromMethodAction", QStringLiteral("Добавить из &метода"),
             QStringLiteral("Добавить из метода"), none, QStringLiteral("insert-table-row"),
             SP::SP_FileDialogDetailedView, false);
    DeleteAllCompsAction =
        make("DeleteAllCompsAction", QStringLiteral("Удалить все &компоненты"), none, none,
             QStringLiteral("edit-clear-list"), SP::SP_DialogResetButton, true);
    DoubleAction =
        make("DoubleAction", QStringLiteral("Ду&блировать тип"), QStringLiteral("Дублировать тип"),
             none, QStringLiteral("edit-copy"), SP::SP_FileDialogContentsView, true);
    SynchroAction = make("SynchroAction", QStringLiteral("&Синхронизировать наименования"), none,
                         none, QStringLiteral("view-refresh"), SP::SP_BrowserReload, true);
    ImportAction = make("ImportAction", QStringLiteral("&Импорт типа"), none, none,
                        QStringLiteral("document-import"), SP::SP_ArrowDown, true);
    ExportAction = make("ExportAction", QStringLiteral("&Экспорт типа"), none, none,
                        QStringLiteral("document-export"), SP::SP_ArrowUp, true);
    MethodOpenAction = make("MethodOpenAction", QStringLiteral("&Метод"),
                            QStringLiteral("Открыть метод"), QStringLiteral("Ctrl+0"),
                            QStringLiteral("document-open"), SP::SP_DialogOpenButton, true);
    OpenChromFileActionConc1 =
        make("OpenChromFileActionConc1", QStringLiteral("&Хроматограмма: Концентрация"),
             QStringLiteral("Открыть хроматограмму: Концентрация"), QStringLiteral("Ctrl+1"),
             QStringLiteral("office-chart-line"), SP::SP_FileIcon, true);
    OpenChromFileActionConc2 =
        make("OpenChromFileActionConc2", QStringLiteral("Хроматограмма: Концентрация &2"),
             QStringLiteral("Открыть хроматограмму: Концентрация 2"), QStringLiteral("Ctrl+2"),
             QStringLiteral("office-chart-line"), SP::SP_FileIcon, true);
    OpenChromFileActionConc3 =
        make("OpenChromFileActionConc3", QStringLiteral("Хроматограмма: Концентрация &3"),
             QStringLiteral("Открыть хроматограмму: Концентрация 3"), QStringLiteral("Ctrl+3"),
             QStringLiteral("office-chart-line"), SP::SP_FileIcon, true);
    OpenChromFileActionConc4 = make(
        "OpenChromFileActionConc4", QStringLiteral("Хроматограмму: Концентрация - &Калькулятор"),
        QStringLiteral("Открыть хроматограмму: Концентрация - Калькулятор"),
        QStringLiteral("Ctrl+4"), QStringLiteral("office-chart-line"), SP::SP_FileIcon, true);
    CalcAction =
        make("CalcAction", QStringLiteral("Расчет"), QStringLiteral("Расчет"), QStringLiteral("F9"),
             QStringLiteral("accessories-calculator"), SP::SP_MediaPlay, false);
    PreviewAction =
        make("PreviewAction", QStringLiteral("П&росмотр отчета"), QStringLiteral("Просмотр отчета"),
             QStringLiteral("Ctrl+R"), QStringLiteral("document-print-preview"),
             SP::SP_FileDialogContentsView, true);
    PrintAction =
        make("PrintAction", QStringLiteral("&Печать отчета"), QStringLiteral("Печать отчета"),
             QStringLiteral("Ctrl+P"), QStringLiteral("document-print"), SP::SP_DriveFDIcon, true);
    PrinterSetupAction =
        make("PrinterSetupAction", QStringLiteral("&Настройка печати"), none, none,
             QStringLiteral("document-properties"), SP::SP_FileDialogInfoView, true);
    ExitAction = make("ExitAction", QStringLiteral("&Выход"), none, none,
                      QStringLiteral("application-exit"), SP::SP_DialogCloseButton, true);
    HelpAction =
        make("HelpAction", QStringLiteral("&Справка"), QStringLiteral("Справка"),
             QStringLiteral("F1"), QStringLiteral("help-contents"), SP::SP_DialogHelpButton, true);
    HistoryAction = make("HistoryAction", QStringLiteral("&Журнал изменений"),
                         QStringLiteral("Журнал изменений каталога"), QStringLiteral("Ctrl+H"),
                         QStringLiteral("view-history"), SP::SP_FileDialogDetailedView, true);
    AboutAction = make("AboutAction", QStringLiteral("&О программе"), none, none,
                       QStringLiteral("help-about"), SP::SP_MessageBoxInformation, true);
}

QAction *MainActions::make(const char *name, const QString &caption, const QString &hint,
                           const QString &shortcut, const QString &icon, int fallback, bool allowed)
{
    // The fallback arrives as an int and is cast back to a QStyle::StandardPixmap for
    // ThemeIcons::icon, together with the theme icon name.
    auto *action =
        new QAction(ThemeIcons::icon(icon, QStyle::StandardPixmap(fallback)), caption, this);
    // Gives each command its member name as the object name, which findChild and similar lookups
    // by name use.
    action->setObjectName(QString::fromLatin1(name));
    // The caption marks its menu mnemonic with "&" (Alt and the letter in an
    // open menu); a command without a hint of its own shows its caption, without
    // the mark, as the tool tip.
    action->setToolTip(hint.isEmpty() ? QString(caption).remove(QLatin1Char('&')) : hint);
    // The status tip is the hint as given, so a command without a hint shows no status text.
    action->setStatusTip(hint);
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    // Window-wide, so the shortcut fires whichever widget of the window has the focus.
    action->setShortcutContext(Qt::WindowShortcut);
    // All three registrations come before apply: apply reads m_wired and m_allowed, and setBusy
    // reaches only the actions listed in m_all.
    m_all.append(action);
    m_allowed.insert(action, allowed);
    m_wired.insert(action, false);
    apply(action);
    return action;
}

void MainActions::setUndoSteps(const QString &undoName, const QString &redoName)
{
    // Rewrites both the caption and the tool tip, replacing what make set. With step "X" the
    // caption becomes "&Отменить: X" and the tool tip "Отменить: X"; with an empty step the plain
    // caption returns.
    const auto name = [](QAction *action, const QString &caption, const QString &step) {
        action->setText(step.isEmpty() ? caption : caption + QStringLiteral(": ") + step);
        action->setToolTip(QString(action->text()).remove(QLatin1Char('&')));
    };
    name(UndoAction, QStringLiteral("&Отменить"), undoName);
    name(RedoAction, QStringLiteral("&Повторить"), redoName);
    // A command with no step is disallowed, so it stays disabled even when wired.
    setAllowed(UndoAction, !undoName.isEmpty());
    setAllowed(RedoAction, !redoName.isEmpty());
}

void MainActions::wire(QAction *action, std::function<void()> handler)
{
    // The handler is moved into the slot, and MainActions is the context, so the connection ends
    // with it; each call adds one more connection.
    connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    // Marked only after connecting, then re-applied so that an allowed command is enabled at once.
    m_wired[action] = true;
    apply(action);
}

bool MainActions::isWired(QAction *action) const
{
    // An action not made here reads as unwired.
    return m_wired.value(action, false);
}

void MainActions::setAllowed(QAction *action, bool allowed)
{
    // The rule is stored even while the command is unwired or busy, so it takes effect as soon as
    // both clear.
    m_allowed[action] = allowed;
    apply(action);
}

bool MainActions::isAllowed(QAction *action) const
{
    return m_allowed.value(action, false);
}

void MainActions::setBusy(bool busy)
{
    // Each command is re-applied rather than simply disabled, so ending busy gives every command
    // back the state its wired and allowed flags say.
    m_busy = busy;
    for (QAction *action : std::as_const(m_all))
        apply(action);
}

void MainActions::apply(QAction *action)
{
    // Example: a wired command whose rule allows it is disabled while busy is true and enabled
    // again after setBusy(false); an unwired one stays disabled in every case.
    action->setEnabled(!m_busy && m_wired.value(action) && m_allowed.value(action));
}
