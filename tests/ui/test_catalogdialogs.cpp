// The three small dialogs of the catalogue commands on a real catalogue: the
// ratio dialog adding ratios, the synchronisation dialog choosing types and
// carrying its answer back, and the About box.
#include "cataloguecontroller.h"
#include "moduletables.h"
#include "refusededits.h"
#include "scripteddialogs.h"
#include "storeconnection.h"
#include "tcompdivideform.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"
#include "tfabout.h"
#include "tthemelistform.h"
#include "version.h"
#include "windowgeometry.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QUrl>
#include <memory>

namespace {

// Keys of the fixture, as the catalogue assigns them.
enum { Petrol = 1, Diesel = 2, Gases = 3 };
// Grade keys. Summer belongs to Diesel and has no components.
enum { Ai92 = 1, Summer = 2 };
// Component keys of АИ-92 in insertion order. Aromatics is the group.
enum { Benzene = 1, Toluene = 2, Aromatics = 3 };

// Catches the links the About box opens instead of the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Every URL handed to open, in order of arrival. The links test compares the list whole.
    QList<QUrl> opened;
public slots:
    // setUrlHandler calls this slot by the name "open", so renaming it breaks the handler.
    void open(const QUrl &url) { opened << url; }
};

// Centre of a cell in viewport coordinates, the frame that QTest mouse clicks on grid->viewport()
// expect.
QPoint cellCentre(QTableWidget *grid, int row, int column)
{
    return grid->visualRect(grid->model()->index(row, column)).center();
}

} // namespace

// init builds a fresh catalogue for each test and cleanup drops it. m_dialogs records messages
// instead of showing them, so tests can count and script them.
class TestCatalogDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ratioDialogShowsTheGradesComponents();
    void ratioDialogCreatesOneRatioPerPress();
    void ratioDialogRefusesOneComponentTwice();
    void ratioDialogWithoutComponents();
    void ratioDialogShowsTheFocusedGrid();
    void themeListTicksTypes();
    void themeListAnswer_data();
    void themeListAnswer();
    void aboutShowsVersions();
    void aboutLinksOpenThroughTheDesktop();

private:
    // Dividend and divisor keys of the АИ-92 ratios, in creation order.
    QList<QPair<int, int>> ratioEnds();

    std::unique_ptr<TempCatalogue> m_catalogue;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TDBModule> m_db;
};

// Petrol with grade АИ-92 (Бензол, Толуол, the group Ароматика) and Diesel with
// the grade Летнее without components; a third type Газы.
void TestCatalogDialogs::init()
{
    // A new temporary catalogue per test, so keys start from 1 again and the enums above hold.
    m_catalogue = std::make_unique<TempCatalogue>();
    // m_dialogs outlives the tests, so what the previous test recorded is forgotten here.
    m_dialogs.clear();
    m_db = std::make_unique<TDBModule>(m_catalogue->path());
    showRefusedEdits(*m_db, m_dialogs);
    // Each insert must return the key its enum names. A different numbering fails here, before any
    // test body runs.
    QCOMPARE(m_db->InsertTheme(QStringLiteral("Бензины"), QString()), int(Petrol));
    QCOMPARE(m_db->InsertTheme(QStringLiteral("Дизели"), QString()), int(Diesel));
    QCOMPARE(m_db->InsertTheme(QStringLiteral("Газы"), QString()), int(Gases));
    QCOMPARE(m_db->InsertMix(QStringLiteral("АИ-92"), QString(), Petrol), int(Ai92));
    QCOMPARE(m_db->InsertMix(QStringLiteral("Летнее"), QString(), Diesel), int(Summer));
    QCOMPARE(m_db->InsertComponent(Ai92, 1, 2, "benz", "Бензол", false, false), int(Benzene));
    QCOMPARE(m_db->InsertComponent(Ai92, 5, 9, "tol", "Толуол", false, false), int(Toluene));
    // Only Ароматика has the last flag set, which makes it the group the ratio grids tick.
    QCOMPARE(m_db->InsertComponent(Ai92, 10, 30, "arom", "Ароматика", false, true), int(Aromatics));
    ThemeTable(*m_db).requery(); // first type, first grade current
    // Guards the state every ratio test starts from: АИ-92 is the current grade.
    QCOMPARE(MixTable(*m_db).asInt(QStringLiteral("Mix")), int(Ai92));
}

void TestCatalogDialogs::cleanup()
{
    // The module goes before the catalogue it was opened on.
    m_db.reset();
    m_catalogue.reset();
}

// Reads Divides directly, with its own query, rather than through the module's tables. Ordering by
// the ratio key shows creation order. A failed exec gives an empty list.
QList<QPair<int, int>> TestCatalogDialogs::ratioEnds()
{
    QList<QPair<int, int>> ends;
    QSqlQuery query(moduleConnection(*m_db));
    query.exec(QStringLiteral("SELECT CompIndex1, CompIndex2 FROM Divides WHERE Mix=%1 "
                              "ORDER BY Divide")
                   .arg(int(Ai92)));
    while (query.next())
        ends << qMakePair(query.value(0).toInt(), query.value(1).toInt());
    return ends;
}

void TestCatalogDialogs::ratioDialogShowsTheGradesComponents()
{
    // The form takes the controller, and the controller takes the undo store over the module's
    // store. All three live on the stack until the test returns.
    CatalogueUndo undo(storeOf(*m_db));
    CatalogueController controller(*m_db, undo, m_dialogs);
    TCompDivideForm form(controller);
    QCOMPARE(form.windowTitle(), QStringLiteral("Создать соотношение концентраций"));
    // The designed size where the screen has room for it (the offscreen
    // screen is 800 wide).
    QCOMPARE(form.size(), QSize(857, 485).boundedTo(WindowGeometry::available(&form)));
    QCOMPARE(form.CreateButton()->text(), QStringLiteral("Создать"));
    QCOMPARE(form.ExitButton()->text(), QStringLiteral("Выход"));

    // Both grids must list the same three components of the current grade, in the same order.
    for (QTableWidget *grid : {form.DividendGrid(), form.DivisorGrid()}) {
        // First the name the ratios grid will show, then the name in the standard.
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Наименование"));
        QCOMPARE(grid->horizontalHeaderItem(1)->text(),
                 QStringLiteral("Наименование(в стандарте)"));
        QCOMPARE(grid->horizontalHeaderItem(2)->text(), QStringLiteral("Группа"));
        QVERIFY(grid->horizontalHeader()->font().bold());
        // Every title shows whole.
        const QFontMetrics titles(grid->horizontalHeader()->font());
        // Each column must be strictly wider than its title's text advance, so no title is
        // clipped.
        for (int column = 0; column < grid->columnCount(); ++column)
            QVERIFY2(grid->columnWidth(column)
                         > titles.horizontalAdvance(grid->horizontalHeaderItem(column)->text()),
                     qPrintable(grid->horizontalHeaderItem(column)->text()));
        QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Three rows, the components of АИ-92 made in init.
        QCOMPARE(grid->rowCount(), 3);
        QStringList names, standardNames;
        QList<bool> groups;
        for (int row = 0; row < grid->rowCount(); ++row) {
            names << grid->item(row, 0)->text();
            standardNames << grid->item(row, 1)->text();
            groups << (grid->item(row, 2)->checkState() == Qt::Checked);
        }
        QCOMPARE(names, (QStringList{"benz", "tol", "arom"}));
        QCOMPARE(standardNames, (QStringList{"Бензол", "Толуол", "Ароматика"}));
        QCOMPARE(groups, (QList<bool>{false, false, true}));
    }

    // The group flag is shown only: a click does not change it.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTableWidget *grid = form.DividendGrid();
    // One ticked and one unticked group cell are clicked, so neither direction may toggle.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 2, 2));
    QCOMPARE(grid->item(2, 2)->checkState(), Qt::Checked);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 0, 2));
    QCOMPARE(grid->item(0, 2)->checkState(), Qt::Unchecked);
}

// A ratio of a component to itself is always 1: "Создать" waits for two
// different ends.
void TestCatalogDialogs::ratioDialogRefusesOneComponentTwice()
{
    CatalogueUndo undo(storeOf(*m_db));
    CatalogueController controller(*m_db, undo, m_dialogs);
    TCompDivideForm form(controller);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTableWidget *dividend = form.DividendGrid();
    QTableWidget *divisor = form.DivisorGrid();
    // Nine pairs. Создать must be enabled exactly when the rows differ: row 1 with other 1 gives
    // disabled, row 1 with other 2 gives enabled. This relies on both grids listing components in
    // the same order.
    for (int row = 0; row < 3; ++row) {
        QTest::mouseClick(dividend->viewport(), Qt::LeftButton, {}, cellCentre(dividend, row, 0));
        for (int other = 0; other < 3; ++other) {
            QTest::mouseClick(divisor->viewport(), Qt::LeftButton, {},
                              cellCentre(divisor, other, 0));
            QCOMPARE(form.CreateButton()->isEnabled(), row != other);
        }
    }
}

void TestCatalogDialogs::ratioDialogCreatesOneRatioPerPress()
{
    CatalogueUndo undo(storeOf(*m_db));
    CatalogueController controller(*m_db, undo, m_dialogs);
    TCompDivideForm form(controller);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Toluene over benzene, chosen with the mouse; then twice toluene over the group.
    QTableWidget *dividend = form.DividendGrid();
    QTableWidget *divisor = form.DivisorGrid();
    QTest::mouseClick(dividend->viewport(), Qt::LeftButton, {}, cellCentre(dividend, 1, 0));
    QTest::mouseClick(divisor->viewport(), Qt::LeftButton, {}, cellCentre(divisor, 0, 0));
    // The dividend stays selected between presses, so only the divisor changes. Pressing twice
    // with the same pair still adds a second ratio.
    QTest::mouseClick(form.CreateButton(), Qt::LeftButton);
    QTest::mouseClick(divisor->viewport(), Qt::LeftButton, {}, cellCentre(divisor, 2, 0));
    QTest::mouseClick(form.CreateButton(), Qt::LeftButton);
    QTest::mouseClick(form.CreateButton(), Qt::LeftButton);

    const QList<QPair<int, int>> expected = {
        {Toluene, Benzene}, {Toluene, Aromatics}, {Toluene, Aromatics}};
    // Each pair is dividend then divisor, in the order of the presses.
    QCOMPARE(ratioEnds(), expected);
    // The ratios page sees them, and the dialog stays open for more.
    QCOMPARE(DivideTable(*m_db).recordCount(), 3);
    QVERIFY(form.isVisible());
    // None of the three presses showed a message.
    QVERIFY(m_dialogs.shown.isEmpty());

    QTest::mouseClick(form.ExitButton(), Qt::LeftButton);
    QVERIFY(!form.isVisible());
    // Exit closes the dialog without adding or removing a ratio.
    QCOMPARE(ratioEnds().size(), 3);
}

// The grid the arrow keys move is told apart: its title bold, the other's not
// (the grids' own text stays as it was).
void TestCatalogDialogs::ratioDialogShowsTheFocusedGrid()
{
    CatalogueUndo undo(storeOf(*m_db));
    CatalogueController controller(*m_db, undo, m_dialogs);
    TCompDivideForm form(controller);
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The title is the grid's parent widget, whose font the dialog bolds. The grid's own font is
    // checked separately below.
    const auto titleBold = [](QTableWidget *grid) { return grid->parentWidget()->font().bold(); };
    // Dividend, divisor, then dividend again, so the bold is seen moving in both directions.
    for (QTableWidget *focused : {form.DividendGrid(), form.DivisorGrid(), form.DividendGrid()}) {
        focused->setFocus(Qt::TabFocusReason);
        // Focus may arrive only after events are processed, so the check is retried.
        QTRY_VERIFY(focused->hasFocus());
        QTableWidget *other =
            focused == form.DividendGrid() ? form.DivisorGrid() : form.DividendGrid();
        QVERIFY(titleBold(focused));
        QVERIFY(!titleBold(other));
        QVERIFY(!focused->font().bold());
    }
    // On the buttons, neither grid is marked.
    form.ExitButton()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!titleBold(form.DividendGrid()) && !titleBold(form.DivisorGrid()));
}

void TestCatalogDialogs::ratioDialogWithoutComponents()
{
    // Choosing Diesel makes its only grade, Летнее, current, and Летнее has no components.
    ThemeTable(*m_db).locate(QStringLiteral("Theme"), int(Diesel));
    QCOMPARE(MixTable(*m_db).asInt(QStringLiteral("Mix")), int(Summer));
    CatalogueUndo undo(storeOf(*m_db));
    CatalogueController controller(*m_db, undo, m_dialogs);
    TCompDivideForm form(controller);
    QCOMPARE(form.DividendGrid()->rowCount(), 0);
    QCOMPARE(form.DivisorGrid()->rowCount(), 0);
    QVERIFY(!form.CreateButton()->isEnabled());

    // Should the button be pressed anyway, the refusal is a message, not a crash.
    m_dialogs.expect(ScriptedDialogs::Kind::Error);
    form.Button1Click();
    QCOMPARE(m_dialogs.texts(ScriptedDialogs::Kind::Error).size(), 1);
    QSqlQuery count(moduleConnection(*m_db));
    // The whole table is counted, so no ratio was written for any grade.
    QVERIFY(count.exec(QStringLiteral("SELECT count(*) FROM Divides")) && count.next());
    QCOMPARE(count.value(0).toInt(), 0);
}

void TestCatalogDialogs::themeListTicksTypes()
{
    // The memory list is filled before the form is built, because the form shows and ticks its
    // rows.
    m_db->FillThemeMemoryList();
    CatalogueUndo undo(storeOf(*m_db));
    CatalogueController controller(*m_db, undo, m_dialogs);
    TThemeListForm form(controller);
    QCOMPARE(form.windowTitle(), QStringLiteral("Синхронизация наименований"));
    QCOMPARE(form.size(), QSize(569, 453));
    QCOMPARE(form.SynchroButton()->text(), QStringLiteral("Синхронизация"));
    QCOMPARE(form.CancelButton()->text(), QStringLiteral("Отмена"));

    QTableWidget *grid = form.ThemeGrid();
    QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Наименование"));
    QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Вкл."));
    QCOMPARE(grid->columnWidth(0), 300);
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->item(2, 0)->text(), QStringLiteral("Газы"));
    // The current type comes chosen.
    QCOMPARE(grid->item(0, 1)->checkState(), Qt::Checked);
    QCOMPARE(grid->item(1, 1)->checkState(), Qt::Unchecked);

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A click on the box of Газы chooses it; Space on the current type's box
    // takes it back; a click on a name changes nothing.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 2, 1));
    grid->setCurrentCell(0, 1);
    QTest::keyClick(grid, Qt::Key_Space);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 1, 0));

    QList<bool> chosen;
    // The ticks are read from the module's list, not from the grid, so each change must have
    // reached the module.
    for (const ThemeMemoryRow &row : m_db->ThemeMemoryList())
        chosen << row.Enabled;
    // Газы gained its tick and Бензины lost it. Дизели was only clicked on its name and stays off.
    QCOMPARE(chosen, (QList<bool>{false, false, true}));
    QCOMPARE(grid->item(0, 1)->checkState(), Qt::Unchecked);
    QCOMPARE(grid->item(2, 1)->checkState(), Qt::Checked);
    QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("Дизели"));
}

void TestCatalogDialogs::themeListAnswer_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<int>("result");

    // Only Синхронизация accepts. The other three ways out reject.
    QTest::newRow("Синхронизация") << "synchro" << true << int(QDialog::Accepted);
    QTest::newRow("Отмена") << "cancel" << false << int(QDialog::Rejected);
    QTest::newRow("title bar") << "close" << false << int(QDialog::Rejected);
    QTest::newRow("Escape") << "escape" << false << int(QDialog::Rejected);
}

void TestCatalogDialogs::themeListAnswer()
{
    QFETCH(QString, how);
    QFETCH(bool, replace);
    QFETCH(int, result);

    m_db->FillThemeMemoryList();
    // Replace mode starts at the opposite of the expected value, so each way out must write its
    // own: true on Синхронизация, false on the three rejections.
    m_db->SetReplaceMode(!replace);
    CatalogueUndo undo(storeOf(*m_db));
    CatalogueController controller(*m_db, undo, m_dialogs);
    TThemeListForm form(controller);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (how == QLatin1String("synchro"))
        QTest::mouseClick(form.SynchroButton(), Qt::LeftButton);
    else if (how == QLatin1String("cancel"))
        QTest::mouseClick(form.CancelButton(), Qt::LeftButton);
    else if (how == QLatin1String("close"))
        form.close();
    else
        QTest::keyClick(&form, Qt::Key_Escape);

    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), result);
    QCOMPARE(m_db->ReplaceMode(), replace);
}

void TestCatalogDialogs::aboutShowsVersions()
{
    TFAbout about;
    QCOMPARE(about.windowTitle(), QStringLiteral("О программе..."));
    // The title is the product name, then "v." with the version, then a trailing newline.
    QCOMPARE(about.TitleLabel()->text(),
             QStringLiteral("VelmarIdent\nv.") + GetExeVersion() + "\n");
    QVERIFY(about.TitleLabel()->font().bold());
    QCOMPARE(about.TitleLabel()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    // The version must be four dot-separated numbers.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))
                .match(GetExeVersion())
                .hasMatch());

    const QString sqlite = TFAbout::SqliteVersion();
    // Only the major version 3 is fixed. The platform label must join Qt's runtime version and
    // this same SQLite string.
    QVERIFY(QRegularExpression(QStringLiteral("^3\\.\\d+\\.\\d+")).match(sqlite).hasMatch());
    QCOMPARE(about.PlatformLabel()->text(),
             QStringLiteral("Qt ") + qVersion() + QStringLiteral(", SQLite ") + sqlite);

    QStringList texts;
    // All labels of the dialog are gathered, so the captions may sit anywhere in it.
    for (const QLabel *label : about.findChildren<QLabel *>())
        texts << label->text();
    for (const char *caption : {"Web :", "e-mail :", "Адрес:"})
        QVERIFY2(texts.contains(QString::fromUtf8(caption)), caption);
    QVERIFY(texts.contains(TFAbout::PostalAddress));
    QCOMPARE(about.CloseButton()->text(), QStringLiteral("Закрыть"));
    // The web address is drawn in blue through the label's rich text.
    QVERIFY(about.WebLabel()->text().contains(QStringLiteral("color:#0000ff")));

    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QTest::mouseClick(about.CloseButton(), Qt::LeftButton);
    QVERIFY(!about.isVisible());
    QCOMPARE(about.result(), int(QDialog::Accepted));
}

void TestCatalogDialogs::aboutLinksOpenThroughTheDesktop()
{
    UrlCatcher catcher;
    // Both schemes go to the catcher's open slot instead of the desktop. They are unset again
    // below, so the handlers do not outlast this test.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");

    TFAbout about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // A click on the start of each address, where its text is.
    for (QLabel *link : {about.WebLabel(), about.MailLabel()}) {
        // Four pixels in from the contents' left edge at mid height, where the address text
        // begins. A click on empty label space could miss the link.
        const QPoint onText(link->contentsRect().left() + 4, link->height() / 2);
        QTest::mouseClick(link, Qt::LeftButton, {}, onText);
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));

    // One URL per click, web first, each built from the address the dialog declares.
    QCOMPARE(catcher.opened, (QList<QUrl>{QUrl(QStringLiteral("https://") + TFAbout::WebAddress),
                                          QUrl(QStringLiteral("mailto:") + TFAbout::MailAddress)}));
    // The hand cursor marks the web address as something to click.
    QCOMPARE(about.WebLabel()->cursor().shape(), Qt::PointingHandCursor);
}

// Creates the application and runs each private slot as a test. The moc include is needed because
// the Q_OBJECT classes are declared in this .cpp.
QTEST_MAIN(TestCatalogDialogs)
#include "test_catalogdialogs.moc"
