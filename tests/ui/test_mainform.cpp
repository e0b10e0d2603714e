// The main window's start, pages, commands and remembered settings, on the
// offscreen platform with real catalogues.
#include "cataloguecontroller.h"
#include "cataloguegrid.h"
#include "datafieldlabel.h"
#include "helpmanual.h"
#include "helpwindow.h"
#include "mainactions.h"
#include "moduletables.h"
#include "printcontroller.h"
#include "qtdialogs.h"
#include "qttranslations.h"
#include "recordnavigator.h"
#include "tfabout.h"
#include "themeicons.h"
#include "tprintform.h"
#include "windowfixture.h"
#include "windowfont.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

// Receives the URLs the window asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        useTestSettings();
        ThemeIcons::setUp();
        QVERIFY(InstallQtTranslations(*QCoreApplication::instance()));
    }

    void startsOnGradesPageWithRememberedType_data();
    void startsOnGradesPageWithRememberedType();
    void captionAndHiddenPages();
    void navigatorFollowsPage_data();
    void navigatorFollowsPage();
    void pageShownByCodeKeepsNavigatorAndCommands();
    void recordCommandsByPage_data();
    void recordCommandsByPage();
    void commands_data();
    void commands();
    void unwiredCommandsStayDisabled();
    void toolBarAndMenus();
    void menusHaveDistinctMnemonics();
    void pageKeysFromGrid_data();
    void pageKeysFromGrid();
    void pageKeysThenInsertAdds_data();
    void pageKeysThenInsertAdds();
    void qtDialogsSpeakRussian();
    void oneFontFamily();
    void nameInputShowsLongNames();
    void storedTypeOnExit();
    void storedTypeUnchangedWithoutTypes();
    void helpOpensGuide_data();
    void helpOpensGuide();
    void missingGuideIsSaid();
    void disableAndEnableGrids();
    void fitsSmallScreenAtLargeScale();
    void controllersOutliveTheWindow();
};

void TestMainForm::startsOnGradesPageWithRememberedType_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("current");
    QTest::newRow("exact") << ExampleNames::diesel << ExampleNames::diesel;
    QTest::newRow("other letter case")
        << QStringLiteral("дИЗЕЛЬНОЕ ТОПЛИВО") << ExampleNames::diesel;
    QTest::newRow("unknown name") << QStringLiteral("Нет такого типа") << ExampleNames::lpg;
    QTest::newRow("nothing stored") << QString() << ExampleNames::lpg;
}

void TestMainForm::startsOnGradesPageWithRememberedType()
{
    QFETCH(QString, stored);
    QFETCH(QString, current);
    WindowFixture f(WindowFixture::Catalogue::Example, stored);
    QCOMPARE(f.form->MainPageControl()->currentIndex(), int(TMainIdentForm::MixPage));
    QCOMPARE(ThemeTable(*f.db).asString(QStringLiteral("Name")), current);
    // The grades shown are those of that type, and the header names both.
    QCOMPARE(MixTable(*f.db).asInt(QStringLiteral("Theme")),
             ThemeTable(*f.db).asInt(QStringLiteral("Theme")));
    QCOMPARE(f.form->SelectedTypeLabel()->text(), current);
    QCOMPARE(f.form->SelectedMixLabel()->text(), MixTable(*f.db).asString(QStringLiteral("Name")));
    QCOMPARE(f.form->Navigator().dataSource(), &f.db->MixTable());
    QVERIFY(f.dialogs.shown.isEmpty());
    QVERIFY(f.db->AllowReadOnlyManage());
}

void TestMainForm::captionAndHiddenPages()
{
    WindowFixture f;
    QVERIFY(f.form->windowTitle().startsWith(QStringLiteral("Идентификация смесей  v.")));
    QCOMPARE(f.form->windowTitle().count(QLatin1Char('.')), 4); // "v." and three in the version
    QTabWidget *pages = f.form->MainPageControl();
    QCOMPARE(pages->count(), 8);
    const QStringList captions{QStringLiteral("Типы"),       QStringLiteral("Сорта"),
                               QStringLiteral("Компоненты"), QStringLiteral("Соотношения"),
                               QStringLiteral("График"),     QStringLiteral("В хроматограмме"),
                               QStringLiteral("Результат"),  QStringLiteral("Заключение")};
    for (int page = 0; page < 8; ++page) {
        QCOMPARE(pages->tabText(page), captions[page]);
        QCOMPARE(pages->isTabVisible(page), page < 4);
    }
    QCOMPARE(f.form->InChromPageControl()->currentIndex(), 0);
    QVERIFY(f.form->OldSource == nullptr);
    QVERIFY(!f.form->windowIcon().isNull());
}

void TestMainForm::navigatorFollowsPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("source"); // "" when the navigator keeps its source
    QTest::newRow("types") << 0 << QStringLiteral("ThemeTable");
    QTest::newRow("grades") << 1 << QStringLiteral("MixTable");
    QTest::newRow("components") << 2 << QStringLiteral("ComponentTable");
    QTest::newRow("ratios") << 3 << QStringLiteral("DivideTable");
    QTest::newRow("graph") << 4 << QStringLiteral("MixTable");
    QTest::newRow("in chromatogram") << 5 << QStringLiteral("MixTable");
    QTest::newRow("result") << 6 << QString();
    QTest::newRow("conclusion") << 7 << QString();
}

void TestMainForm::navigatorFollowsPage()
{
    QFETCH(int, page);
    QFETCH(QString, source);
    WindowFixture f;
    f.choosePage(TMainIdentForm::DividesPage);
    if (page < 4)
        f.choosePage(page); // a tab the user can reach
    else
        f.form->MainPageControlChange(page); // shown once a chromatogram is open
    const TResultSet *bound = f.form->Navigator().dataSource();
    QVERIFY(bound);
    QCOMPARE(bound->name(), source.isEmpty() ? QStringLiteral("DivideTable") : source);

    // The navigator moves the table it is bound to.
    f.choosePage(TMainIdentForm::TypePage);
    ThemeTable(*f.db).first();
    f.form->Navigator().lastAction()->trigger();
    QCOMPARE(ThemeTable(*f.db).recNo(), ThemeTable(*f.db).recordCount());
    QVERIFY(!f.form->Navigator().nextAction()->isEnabled());
    f.form->Navigator().priorAction()->trigger();
    QCOMPARE(ThemeTable(*f.db).recNo(), ThemeTable(*f.db).recordCount() - 1);
    QVERIFY(f.form->Navigator().firstAction()->isEnabled());
}

void TestMainForm::pageShownByCodeKeepsNavigatorAndCommands()
{
    WindowFixture f;
    f.choosePage(TMainIdentForm::TypePage);
    f.form->ShowPage(TMainIdentForm::TabSheet5);
    QCOMPARE(f.form->MainPageControl()->currentIndex(), int(TMainIdentForm::TabSheet5));
    QCOMPARE(f.form->Navigator().dataSource(), &f.db->ThemeTable());
    QVERIFY(f.form->Actions().isAllowed(f.form->Actions().AddRecordAction));
}

void TestMainForm::recordCommandsByPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("record");
    for (int page = 0; page < 8; ++page)
        QTest::addRow("page %d", page) << page << (page <= 3);
}

void TestMainForm::recordCommandsByPage()
{
    QFETCH(int, page);
    QFETCH(bool, record);
    WindowFixture f;
    f.form->MainPageControlChange(page);
    MainActions &a = f.form->Actions();
    QCOMPARE(a.isAllowed(a.AddRecordAction), record);
    QCOMPARE(a.isAllowed(a.DeleteRecordAction), record);
    // No method is loaded: adding its names is never on.
    QVERIFY(!a.isAllowed(a.AddFromMethodAction));

    // With a method's names it is on exactly on the components page.
    f.form->MethodCompList = {QStringLiteral("Пропан")};
    f.form->UpdateAddFromMethodAction();
    QCOMPARE(a.isAllowed(a.AddFromMethodAction), false); // the active page decides
    f.choosePage(page == TMainIdentForm::ComponentPage ? TMainIdentForm::TypePage
                                                       : TMainIdentForm::ComponentPage);
    QCOMPARE(a.isAllowed(a.AddFromMethodAction),
             f.form->MainPageControl()->currentIndex() == TMainIdentForm::ComponentPage);
}

void TestMainForm::commands_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("allowedAtStart");
    const auto row = [](const char *name, const char *caption, const char *hint,
                        const char *shortcut, bool allowed) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption)
                            << QString::fromUtf8(hint) << QString::fromLatin1(shortcut) << allowed;
    };
    row("AddRecordAction", "Добавить запись", "Добавить запись", "Ctrl+Ins", true);
    row("DeleteRecordAction", "Удалить запись", "", "", true);
    row("AddFromMethodAction", "Добавить из метода", "Добавить из метода", "", false);
    row("DeleteAllCompsAction", "Удалить все компоненты", "", "", true);
    row("DoubleAction", "Дублировать тип", "Дублировать тип", "", true);
    row("SynchroAction", "Синхронизировать наименования", "", "", true);
    row("ImportAction", "Импорт типа", "", "", true);
    row("ExportAction", "Экспорт типа", "", "", true);
    row("MethodOpenAction", "Метод", "Открыть метод", "Ctrl+0", true);
    row("OpenChromFileActionConc1", "Хроматограмма: Концентрация",
        "Открыть хроматограмму: Концентрация", "Ctrl+1", true);
    row("OpenChromFileActionConc2", "Хроматограмма: Концентрация 2",
        "Открыть хроматограмму: Концентрация 2", "Ctrl+2", true);
    row("OpenChromFileActionConc3", "Хроматограмма: Концентрация 3",
        "Открыть хроматограмму: Концентрация 3", "Ctrl+3", true);
    row("OpenChromFileActionConc4", "Хроматограмму: Концентрация - Калькулятор",
        "Открыть хроматограмму: Концентрация - Калькулятор", "Ctrl+4", true);
    row("CalcAction", "Расчет", "Расчет", "F9", false);
    row("PreviewAction", "Просмотр отчета", "Просмотр отчета", "Ctrl+R", true);
    row("HelpAction", "Справка", "Справка", "F1", true);
    // Nothing to undo or redo in a window just opened.
    row("UndoAction", "Отменить", "", "Ctrl+Z", false);
    row("RedoAction", "Повторить", "", "Ctrl+Y", false);
}

void TestMainForm::commands()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(QString, shortcut);
    QFETCH(bool, allowedAtStart);
    WindowFixture f;
    QAction *action = nullptr;
    for (QAction *a : f.form->Actions().all())
        if (a->objectName() == name)
            action = a;
    QVERIFY(action);
    // The caption as the window shows it, without the mark of its mnemonic.
    QCOMPARE(QString(action->text()).remove(QLatin1Char('&')), caption);
    QCOMPARE(action->toolTip(), hint.isEmpty() ? caption : hint);
    QCOMPARE(action->statusTip(), hint);
    QCOMPARE(action->shortcut(), QKeySequence(shortcut));
    // The icon comes from the built-in Oxygen copy on any platform (offscreen
    // has no system icon folders), not from the style's stand-ins.
    QVERIFY(!action->icon().name().isEmpty());
    QVERIFY(!action->icon().pixmap(22).isNull());
    QCOMPARE(f.form->Actions().isAllowed(action), allowedAtStart);
    // The window carries every command, so its shortcut works on every page.
    QVERIFY(f.form->actions().contains(action));
}

void TestMainForm::unwiredCommandsStayDisabled()
{
    WindowFixture f;
    MainActions &a = f.form->Actions();
    for (QAction *action : a.all()) {
        QCOMPARE(action->isEnabled(), a.isWired(action) && a.isAllowed(action));
        if (!a.isWired(action)) {
            // Triggering a command that has no handler yet does nothing at all
            // (and it cannot be reached, being disabled).
            QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
        }
    }
    QVERIFY(a.HelpAction->isEnabled());
    QVERIFY(a.ExitAction->isEnabled());

    // Wiring a command turns it on where the rules allow it, and busy turns
    // everything off until the long operation is over (on a command set of
    // its own, whose commands have no handlers yet).
    MainActions fresh;
    QVERIFY(!fresh.DoubleAction->isEnabled());
    int runs = 0;
    fresh.wire(fresh.DoubleAction, [&runs] { ++runs; });
    fresh.wire(fresh.HelpAction, [] {});
    QVERIFY(fresh.DoubleAction->isEnabled());
    fresh.DoubleAction->trigger();
    QCOMPARE(runs, 1);
    fresh.setBusy(true);
    QVERIFY(!fresh.DoubleAction->isEnabled());
    QVERIFY(!fresh.HelpAction->isEnabled());
    fresh.setBusy(false);
    QVERIFY(fresh.DoubleAction->isEnabled());
}

void TestMainForm::toolBarAndMenus()
{
    WindowFixture f;
    MainActions &a = f.form->Actions();
    auto *bar = f.form->findChild<QToolBar *>(QStringLiteral("ToolBar"));
    QVERIFY(bar);
    QList<QAction *> buttons;
    for (QAction *action : bar->actions())
        if (!action->isSeparator())
            buttons.append(action);
    const RecordNavigator &nav = f.form->Navigator();
    // The first is the open button's widget action.
    QCOMPARE(buttons.mid(1),
             (QList<QAction *>{a.OpenChromFileActionConc1, a.AddRecordAction, a.DeleteRecordAction,
                               a.AddFromMethodAction, a.DoubleAction, nav.firstAction(),
                               nav.priorAction(), nav.nextAction(), nav.lastAction(), a.CalcAction,
                               a.PreviewAction, a.PrintAction, a.HistoryAction, a.HelpAction}));
    QCOMPARE(nav.firstAction()->toolTip(), QStringLiteral("Первая запись"));
    QCOMPARE(nav.priorAction()->toolTip(), QStringLiteral("Предыдущая запись"));
    QCOMPARE(nav.nextAction()->toolTip(), QStringLiteral("Следующая запись"));
    QCOMPARE(nav.lastAction()->toolTip(), QStringLiteral("Последняя запись"));

    QToolButton *open = f.form->OpenButton();
    QCOMPARE(open->toolTip(), QStringLiteral("Открыть метод или хроматограмму"));
    QCOMPARE(open->popupMode(), QToolButton::InstantPopup);
    QCOMPARE(open->menu()->actions(),
             (QList<QAction *>{a.MethodOpenAction, a.OpenChromFileActionConc1,
                               a.OpenChromFileActionConc2, a.OpenChromFileActionConc3,
                               a.OpenChromFileActionConc4}));

    QStringList menus;
    for (QAction *menu : f.form->menuBar()->actions())
        menus.append(QString(menu->text()).remove(QLatin1Char('&')));
    QCOMPARE(menus, (QStringList{QStringLiteral("Файл"), QStringLiteral("Редактирование"),
                                 QStringLiteral("?")}));
    QMenu *help = f.form->menuBar()->actions().at(2)->menu();
    QCOMPARE(help->actions(), (QList<QAction *>{a.HelpAction, a.AboutAction}));
}

// The letter after "&" in an action's text; a null character when none.
static QChar mnemonic(const QString &text)
{
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
}

// Every entry of every menu, the menu bar included, opens with Alt and a
// letter of its own: no entry without one, no two alike in one menu.
void TestMainForm::menusHaveDistinctMnemonics()
{
    WindowFixture f;
    QList<QPair<QString, QList<QAction *>>> menus{
        {QStringLiteral("menu bar"), f.form->menuBar()->actions()}};
    for (qsizetype i = 0; i < menus.size(); ++i) {
        QSet<QChar> letters;
        for (QAction *action : menus.at(i).second) {
            if (action->isSeparator())
                continue;
            const QChar letter = mnemonic(action->text());
            QVERIFY2(!letter.isNull(), qPrintable(menus.at(i).first + ": " + action->text()));
            QVERIFY2(!letters.contains(letter),
                     qPrintable(menus.at(i).first + ": " + action->text()));
            letters.insert(letter);
            if (action->menu())
                menus.append({action->text(), action->menu()->actions()});
        }
    }
    // The menu bar, "Файл" with "Открыть" and the recent files, "Редактирование", "?".
    QCOMPARE(menus.size(), 6);
}

namespace {

// Activates the window, shows a page and puts the focus in its grid, as a
// click into the grid does; the grid, or null when the page has none.
CatalogueGrid *focusPageGrid(WindowFixture &f, int pageIndex)
{
    f.form->activateWindow();
    if (!QTest::qWaitForWindowActive(f.form.get()))
        return nullptr;
    f.choosePage(pageIndex);
    QWidget *page = f.form->MainPageControl()->widget(pageIndex);
    auto *grid = page->findChild<CatalogueGrid *>();
    if (!grid)
        grid = qobject_cast<CatalogueGrid *>(page);
    if (!grid)
        return nullptr;
    grid->setFocus();
    return QTest::qWaitFor([grid] { return grid->hasFocus(); }) ? grid : nullptr;
}

} // namespace

void TestMainForm::pageKeysFromGrid_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("to");
    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("Ctrl+Tab") << int(TMainIdentForm::TypePage) << int(Qt::Key_Tab) << ctrl
                              << int(TMainIdentForm::MixPage);
    QTest::newRow("Ctrl+PgDown") << int(TMainIdentForm::MixPage) << int(Qt::Key_PageDown) << ctrl
                                 << int(TMainIdentForm::ComponentPage);
    QTest::newRow("Ctrl+Shift+Tab") << int(TMainIdentForm::ComponentPage) << int(Qt::Key_Backtab)
                                    << ctrlShift << int(TMainIdentForm::MixPage);
    QTest::newRow("Ctrl+PgUp") << int(TMainIdentForm::MixPage) << int(Qt::Key_PageUp) << ctrl
                               << int(TMainIdentForm::TypePage);
    // The result pages are hidden until a chromatogram is open: the steps go
    // round the visible pages only.
    QTest::newRow("past the last visible page")
        << int(TMainIdentForm::DividesPage) << int(Qt::Key_Tab) << ctrl
        << int(TMainIdentForm::TypePage);
    QTest::newRow("before the first page") << int(TMainIdentForm::TypePage) << int(Qt::Key_PageUp)
                                           << ctrl << int(TMainIdentForm::DividesPage);
}

// The page keys work with the focus inside a grid (where Tab moves between
// cells), and the page reached takes the focus, so the keys can go on.
void TestMainForm::pageKeysFromGrid()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, to);
    WindowFixture f;
    CatalogueGrid *grid = focusPageGrid(f, from);
    QVERIFY(grid);

    QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f.form->MainPageControl()->currentIndex(), to);
    // The focus is in the page's grid, not in the description memo beside it:
    // arrow keys move its rows and the record keys act on it.
    auto *focus = qobject_cast<CatalogueGrid *>(QApplication::focusWidget());
    QVERIFY2(focus, qPrintable(QApplication::focusWidget()
                                   ? QApplication::focusWidget()->metaObject()->className()
                                   : "nothing"));
    QVERIFY(f.form->MainPageControl()->widget(to)->isAncestorOf(focus)
            || f.form->MainPageControl()->widget(to) == focus);
}

// Reaching the types or the grades page with the page keys and pressing
// Ctrl+Ins adds a record there (the grid has the focus, so the key is the
// command's, not a memo's "copy").
void TestMainForm::pageKeysThenInsertAdds_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("types") << int(TMainIdentForm::MixPage) << int(Qt::Key_PageUp)
                           << int(TMainIdentForm::TypePage);
    QTest::newRow("grades") << int(TMainIdentForm::TypePage) << int(Qt::Key_PageDown)
                            << int(TMainIdentForm::MixPage);
}

void TestMainForm::pageKeysThenInsertAdds()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    WindowFixture f;
    f.selectType(ExampleNames::diesel);
    CatalogueGrid *grid = focusPageGrid(f, from);
    QVERIFY(grid);
    QTest::keyClick(grid, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(f.form->MainPageControl()->currentIndex(), to);

    const bool types = to == TMainIdentForm::TypePage;
    TResultSet &table = types ? ThemeTable(*f.db) : MixTable(*f.db);
    const int before = table.recordCount();
    if (types) // a new type asks for its name; a new grade is numbered
        f.dialogs.inputAnswers.enqueue(QStringLiteral("Новый тип"));
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(table.recordCount(), before + 1);
    QCOMPARE(table.recNo(), before + 1);
    if (types)
        QCOMPARE(table.asString(QStringLiteral("Name")), QStringLiteral("Новый тип"));
}

// Qt's own dialogs and buttons speak Russian: the message box buttons, the
// file dialog's buttons and labels.
void TestMainForm::qtDialogsSpeakRussian()
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Проверка"), QStringLiteral("Текст"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));

    QFileDialog dialog(nullptr, QStringLiteral("Открыть хроматограмму"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QStringList texts;
    for (QAbstractButton *button : buttons->buttons())
        texts.append(button->text().remove(QLatin1Char('&')));
    QVERIFY2(texts.contains(QStringLiteral("Открыть")), qPrintable(texts.join(", ")));
    QVERIFY2(texts.contains(QStringLiteral("Отмена")), qPrintable(texts.join(", ")));
    QStringList labels;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        labels.append(label->text());
    for (const QString &english : {QStringLiteral("Look in:"), QStringLiteral("File name:"),
                                   QStringLiteral("Files of type:")})
        QVERIFY2(!labels.contains(english), qPrintable(labels.join(", ")));
}

// The window, its own dialogs and Qt's boxes and file dialogs draw their
// texts in one family, as the running program sets it.
void TestMainForm::oneFontFamily()
{
    const QFont before = QApplication::font();
    WindowFont::applyToApplication();
    {
        WindowFixture f;
        const QString family = QFontInfo(f.form->font()).family();
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Проверка"), QStringLiteral("Текст"));
        QFileDialog files(nullptr, QStringLiteral("Открыть хроматограмму"));
        files.setOption(QFileDialog::DontUseNativeDialog);
        TFAbout about(f.form.get());
        const QList<QWidget *> windows{f.form->PrintForm(), &box, &files, &about};
        for (const QWidget *window : windows) {
            QVERIFY2(QFontInfo(window->font()).family() == family,
                     qPrintable(window->objectName() + QStringLiteral(": ")
                                + QFontInfo(window->font()).family()));
            for (const QWidget *child : window->findChildren<QWidget *>())
                QVERIFY2(QFontInfo(child->font()).family() == family,
                         qPrintable(child->objectName() + QStringLiteral(": ")
                                    + QFontInfo(child->font()).family()));
        }
    }
    QApplication::setFont(before);
}

// The box asking for a name shows the example catalogue's longest type name
// whole.
void TestMainForm::nameInputShowsLongNames()
{
    const QString longest = QStringLiteral("Газы углеводородные сжиженные топливные");
    QtDialogs dialogs;
    int room = 0;
    int needed = 0;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *edit = dialog->findChild<QLineEdit *>();
        QVERIFY(edit);
        edit->setText(longest);
        room =
            edit->contentsRect().width() - edit->textMargins().left() - edit->textMargins().right();
        needed = edit->fontMetrics().horizontalAdvance(longest);
        dialog->accept();
    });
    const std::optional<QString> answer =
        dialogs.input(QStringLiteral("Новый тип"), QStringLiteral("Название типа:"), QString());
    QCOMPARE(answer, std::optional<QString>(longest));
    QVERIFY2(room > needed, qPrintable(QStringLiteral("%1 < %2").arg(room).arg(needed)));
}

void TestMainForm::storedTypeOnExit()
{
    {
        WindowFixture f;
        f.selectType(ExampleNames::diesel);
        f.form->close();
    }
    QCOMPARE(storedType(), ExampleNames::diesel);
    // The next start shows it.
    WindowFixture again(WindowFixture::Catalogue::Example, storedType());
    QCOMPARE(ThemeTable(*again.db).asString(QStringLiteral("Name")), ExampleNames::diesel);
}

void TestMainForm::storedTypeUnchangedWithoutTypes()
{
    {
        WindowFixture f(WindowFixture::Catalogue::Empty, QStringLiteral("Прежний тип"));
        QVERIFY(ThemeTable(*f.db).isEmpty());
        QCOMPARE(f.form->SelectedTypeLabel()->text(), QString());
        f.form->close();
    }
    QCOMPARE(storedType(), QStringLiteral("Прежний тип"));
}

void TestMainForm::helpOpensGuide_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("section");
    QTest::newRow("types") << int(TMainIdentForm::TypePage) << QStringLiteral("types");
    QTest::newRow("grades") << int(TMainIdentForm::MixPage) << QStringLiteral("mixes");
    QTest::newRow("ratios") << int(TMainIdentForm::DividesPage) << QStringLiteral("divides");
}

// F1 opens the guide in the program's own window (no browser is asked for),
// at the section of the page in use; its contents, links, back and search
// work inside it.
void TestMainForm::helpOpensGuide()
{
    QFETCH(int, page);
    QFETCH(QString, section);
    WindowFixture f;
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QVERIFY2(QFile::exists(HelpManual::fileName()), qPrintable(HelpManual::fileName()));
    f.choosePage(page);
    f.form->Actions().HelpAction->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QVERIFY(catcher.urls.isEmpty());
    QVERIFY(f.dialogs.shown.isEmpty());

    HelpWindow *help = f.form->Help();
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QCOMPARE(help->browser()->source().fragment(), section);
    QCOMPARE(help->browser()->source().toLocalFile(), HelpManual::fileName());
    // The contents list the guide's sections, the current one chosen.
    QVERIFY(help->contents()->count() > 10);
    QCOMPARE(help->contents()->currentItem()->data(Qt::UserRole).toString(), section);

    // Another section from the contents, then back.
    help->contents()->setCurrentRow(help->contents()->count() - 1);
    emit help->contents()->itemActivated(help->contents()->currentItem());
    QVERIFY(help->browser()->source().fragment() != section);
    QVERIFY(help->browser()->isBackwardAvailable());
    help->browser()->backward();
    QCOMPARE(help->browser()->source().fragment(), section);

    // Search finds a word of the guide and selects it; a word it lacks, nothing.
    help->searchField()->setText(QStringLiteral("хроматограмм"));
    QVERIFY(help->findNext());
    QCOMPARE(help->browser()->textCursor().selectedText().toLower(),
             QStringLiteral("хроматограмм"));
    help->searchField()->setText(QStringLiteral("несуществующееслово"));
    QVERIFY(!help->findNext());

    // A second F1 brings the same window forward.
    f.form->Actions().HelpAction->trigger();
    QCOMPARE(f.form->Help(), help);

    // Every picture of the guide is read (they were blank areas) and no
    // wider than the text, so nothing needs side scrolling.
    QTextDocument *guide = help->browser()->document();
    int pictures = 0;
    for (QTextBlock block = guide->begin(); block.isValid(); block = block.next())
        for (auto part = block.begin(); !part.atEnd(); ++part) {
            const QTextImageFormat image = part.fragment().charFormat().toImageFormat();
            if (!image.isValid())
                continue;
            ++pictures;
            const QImage picture =
                guide->resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
            QVERIFY2(!picture.isNull(), qPrintable(image.name()));
            QVERIFY2(picture.width() < help->browser()->viewport()->width(),
                     qPrintable(image.name()));
        }
    QVERIFY(pictures > 5);
    QTRY_COMPARE(help->browser()->horizontalScrollBar()->maximum(), 0);
}

void TestMainForm::missingGuideIsSaid()
{
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    dialogs.expect(ScriptedDialogs::Kind::Error);
    QVERIFY(!HelpManual::open(dialogs, nullptr, nullptr, QString(),
                              dir.filePath(QStringLiteral("help/index.html"))));
    const QStringList errors = dialogs.texts(ScriptedDialogs::Kind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().startsWith(QStringLiteral("Не найден файл справки : ")));
}

void TestMainForm::disableAndEnableGrids()
{
    WindowFixture f;
    f.choosePage(TMainIdentForm::ComponentPage);
    f.form->DisableGrids();
    QCOMPARE(f.form->OldSource, &f.db->ComponentTable());
    QVERIFY(!f.form->Navigator().dataSource());
    QVERIFY(!f.form->CompGrid()->isAttached());
    QVERIFY(f.form->ThemeDBGrid()->isAttached());
    // A walk over the grades while detached leaves the components grid alone.
    MixTable(*f.db).last();
    f.form->EnableGrids();
    QCOMPARE(f.form->Navigator().dataSource(), &f.db->ComponentTable());
    QVERIFY(f.form->CompGrid()->isAttached());
    QCOMPARE(f.form->CompGrid()->model()->rowCount(), ComponentTable(*f.db).recordCount());
}

// The designed size, 890 × 627, at a scale factor of 1.5 leaves 593 × 418 of
// room: the window, with every page (the conclusion's too), can shrink to it,
// so nothing (the status bar with the catalogue) is beyond the screen's edge.
void TestMainForm::fitsSmallScreenAtLargeScale()
{
    WindowFixture f;
    for (int page = TMainIdentForm::GraphPage; page <= TMainIdentForm::EndingPage; ++page)
        f.form->MainPageControl()->setTabVisible(page, true);
    const QSize least = f.form->minimumSizeHint();
    QVERIFY2(least.width() <= 593 && least.height() <= 418,
             qPrintable(QStringLiteral("%1 × %2").arg(least.width()).arg(least.height())));
}

QTEST_MAIN(TestMainForm)
void TestMainForm::controllersOutliveTheWindow()
{
    // The services are built before the window and destroyed after it. Once
    // the window is gone, nothing a controller runs may reach it: not its
    // dialogs (ratio, name synchronisation), not its standard-type rule, not
    // its grids held while a report is prepared.
    WindowFixture f;
    f.selectType(ExampleNames::diesel);
    const WindowControllers controllers = f.services->controllers();
    f.form.reset();

    controllers.catalogue.addRecord(CatalogueController::RatiosPage);
    controllers.catalogue.synchroniseNames();
    int pages = 0;
    QVERIFY(controllers.print.print(
        PrintController::MixReport, PrintSettings(),
        [&pages](PreparedReport &report, bool) { pages = report.pageCount(); }));
    QVERIFY(pages > 0);
    QCOMPARE(f.dialogs.unexpected.size(), 0);
}

#include "test_mainform.moc"
