// The main window's menus and tool bar, and the commands this window runs
// itself.
#include "mainactions.h"
#include "pagekeys.h"
#include "recordnavigator.h"
#include "themeicons.h"
#include "thistoryform.h"
#include "tmainidentform.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

// Wires the help, exit and history commands to this window and adds page keys over the main page
// control; m_actions and m_pages must already exist when it runs.
void TMainIdentForm::createCommands()
{
    m_actions->wire(m_actions->HelpAction, [this] { HelpActionExecute(); });
    m_actions->wire(m_actions->ExitAction, [this] { close(); });
    // Each run builds a new history dialog on the stack over the catalogue, and it is destroyed
    // when exec returns.
    m_actions->wire(m_actions->HistoryAction, [this] {
        THistoryForm history(*m_catalogue, m_dialogs, this);
        history.exec();
    });
    new PageKeys(m_pages, this);
}

// Builds the file, edit and help menus from the shared actions and creates m_openButton, so it
// must run before createToolBar, which puts that button on the bar.
void TMainIdentForm::createMenus()
{
    MainActions &a = *m_actions;

    QMenu *file = menuBar()->addMenu(QStringLiteral("&Файл"));
    // The open submenu is one QMenu that both the file menu and the tool bar button show, so an
    // action added to it appears in both places.
    QMenu *open = file->addMenu(
        ThemeIcons::icon(QStringLiteral("document-open"), QStyle::SP_DialogOpenButton),
        QStringLiteral("&Открыть"));
    open->setObjectName(QStringLiteral("OpenMenu"));
    open->addActions({a.MethodOpenAction, a.OpenChromFileActionConc1, a.OpenChromFileActionConc2,
                      a.OpenChromFileActionConc3, a.OpenChromFileActionConc4});
    file->addSeparator();
    file->addActions({a.PrinterSetupAction, a.PreviewAction, a.PrintAction});
    file->addSeparator();
    file->addActions({a.ImportAction, a.ExportAction, a.ExitAction});

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Редактирование"));
    edit->addActions({a.UndoAction, a.RedoAction});
    edit->addSeparator();
    edit->addActions({a.AddRecordAction, a.DeleteRecordAction, a.AddFromMethodAction,
                      a.DeleteAllCompsAction, a.DoubleAction, a.SynchroAction});
    edit->addSeparator();
    edit->addAction(a.HistoryAction);

    QMenu *help = menuBar()->addMenu(QStringLiteral("&?"));
    help->addActions({a.HelpAction, a.AboutAction});

    // The tool bar's open button drops down the same open menu.
    m_openButton = new QToolButton(this);
    m_openButton->setObjectName(QStringLiteral("OpenButton"));
    m_openButton->setIcon(open->icon());
    m_openButton->setToolTip(QStringLiteral("Открыть метод или хроматограмму"));
    m_openButton->setMenu(open);
    // The button has no action of its own, so a click opens the menu at once instead of waiting
    // for a press-and-hold.
    m_openButton->setPopupMode(QToolButton::InstantPopup);
}

// Uses m_openButton from createMenus and the navigator's four record actions, so both must exist
// before this runs.
void TMainIdentForm::createToolBar()
{
    MainActions &a = *m_actions;
    QToolBar *bar = addToolBar(QStringLiteral("Команды"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    // The bar stays docked at the top and cannot be dragged off as a floating window.
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setIconSize(QSize(22, 22));

    bar->addWidget(m_openButton);
    bar->addSeparator();
    bar->addActions({a.OpenChromFileActionConc1, a.AddRecordAction, a.DeleteRecordAction,
                     a.AddFromMethodAction, a.DoubleAction});
    bar->addSeparator();
    // The first, prior, next and last record commands come from the navigator rather than from
    // MainActions.
    bar->addActions({m_navigator->firstAction(), m_navigator->priorAction(),
                     m_navigator->nextAction(), m_navigator->lastAction()});
    bar->addSeparator();
    bar->addActions({a.CalcAction, a.PreviewAction});
    bar->addSeparator();
    bar->addAction(a.PrintAction);
    bar->addAction(a.HistoryAction);
    bar->addAction(a.HelpAction);
    bar->addSeparator();

    // The commands' shortcuts work wherever the focus is in the window.
    addActions(a.all());
}
