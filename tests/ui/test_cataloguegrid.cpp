// The catalogue grids of the main window: which columns can be edited for the
// current type, numbers with the decimal comma, row numbers and colours, the
// grid's current row and the table's kept in step, and edits stored or refused
// when leaving a grid. Offscreen platform, the example catalogue.
#include "cataloguegrid.h"
#include "cataloguegridmodel.h"
#include "catalogueitemdelegate.h"
#include "datafieldlabel.h"
#include "datamemo.h"
#include "frozencolumn.h"
#include "moduletables.h"
#include "sqlstatement.h"
#include "storeconnection.h"
#include "windowfixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

namespace {

CatalogueGrid *gridByName(TMainIdentForm &form, const QString &name)
{
    if (name == QLatin1String("types"))
        return form.ThemeDBGrid();
    if (name == QLatin1String("grades"))
        return form.MixDBGrid();
    if (name == QLatin1String("components"))
        return form.CompGrid();
    return form.DivideDBGrid();
}

bool editable(CatalogueGrid *grid, int row, const QString &field)
{
    CatalogueGridModel &model = WindowFixture::model(grid);
    const Qt::ItemFlags flags = model.flags(model.index(row, model.columnOf(field)));
    return flags & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
}

// Types text into a widget key by key, as a person does (any alphabet).
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        const int key = c == QLatin1Char('.') ? int(Qt::Key_Period) : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Opens the editor of a cell and gives it.
QLineEdit *openEditor(CatalogueGrid *grid, int row, const QString &field)
{
    // The view's own index: the grid shows its model through a detachable one.
    const QModelIndex cell = grid->model()->index(row, WindowFixture::model(grid).columnOf(field));
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    const QList<QLineEdit *> editors = grid->viewport()->findChildren<QLineEdit *>();
    for (QLineEdit *editor : editors)
        if (editor->isVisible())
            return editor;
    return editors.isEmpty() ? nullptr : editors.last();
}

QString cellText(CatalogueGrid *grid, int row, const QString &field)
{
    CatalogueGridModel &model = WindowFixture::model(grid);
    return model.index(row, model.columnOf(field)).data().toString();
}

} // namespace

class TestCatalogueGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useTestSettings(); }

    void editabilityFollowsType_data();
    void editabilityFollowsType();
    void fullStopInNumbersOnly();
    void textThatIsNoNumberRefused_data();
    void textThatIsNoNumberRefused();
    void enterStoresRowAndMovesOn();
    void rowNumbersWhileEditing();
    void rowColours();
    void gridAndTableKeepOneCurrentRow();
    void refusedPostOnLeavingGridShownOnce();
    void commentEditorsFollowAndStore();
    void boundControlsWaitWhileSuspended();
    void clipboardAndFind();
    void doubleClickStepsThroughMethodNames();
    void modelsKeepQtRules();
    void twoLineTitlesAndWidths();
    void firstColumnStaysWhileScrollingSideways();
    void closingStoresTypedValue();
    void closingWithRefusedValueAsks_data();
    void closingWithRefusedValueAsks();
};

void TestCatalogueGrid::editabilityFollowsType_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("inStandard");
    QTest::addColumn<bool>("inUser");
    const auto row = [](const char *grid, const char *field, bool standard, bool user) {
        QTest::addRow("%s %s", grid, field)
            << QString::fromLatin1(grid) << QString::fromLatin1(field) << standard << user;
    };
    row("types", "Theme", false, false);
    row("types", "Name", false, true);
    row("types", "GostTheme", false, false);
    row("grades", "Mix", false, false);
    row("grades", "Name", false, true);
    row("components", "Component", false, false);
    row("components", "Name", true, true);
    row("components", "GostName", false, true);
    row("components", "MinConc", false, true);
    row("components", "MaxConc", false, true);
    row("components", "IsGroup", false, true);
    row("components", "Enabled", false, true);
    row("ratios", "Divide", false, false);
    row("ratios", "Name1", false, false);
    row("ratios", "Name2", false, false);
    row("ratios", "MinConc", true, true);
    row("ratios", "MaxConc", true, true);
    row("ratios", "Enabled", true, true);
}

void TestCatalogueGrid::editabilityFollowsType()
{
    QFETCH(QString, grid);
    QFETCH(QString, field);
    QFETCH(bool, inStandard);
    QFETCH(bool, inUser);
    WindowFixture f;
    // A ratio in the standard type's first grade, so that grid has a row too.
    const int mix = MixTable(*f.db).asInt(QStringLiteral("Mix"));
    const int component = ComponentTable(*f.db).asInt(QStringLiteral("Component"));
    SqlStatement::execute(
        moduleConnection(*f.db),
        QStringLiteral("INSERT INTO Divides (Mix, CompIndex1, CompIndex2, "
                       "MinConc, MaxConc, Enabled) VALUES (:Mix, :C, :C, 0, 1, 0)"),
        {{QStringLiteral("Mix"), mix}, {QStringLiteral("C"), component}});
    f.db->DividesRequery();

    CatalogueGrid *view = gridByName(*f.form, grid);
    QVERIFY(!ThemeTable(*f.db).asBool(QStringLiteral("GostTheme")));
    QCOMPARE(editable(view, 0, field), inStandard);

    // Choosing the user type in the types grid switches at once...
    f.choosePage(TMainIdentForm::TypePage);
    CatalogueGrid *types = f.form->ThemeDBGrid();
    types->setCurrentIndex(types->model()->index(ThemeTable(*f.db).recordCount() - 1, 1));
    QCOMPARE(ThemeTable(*f.db).asString(QStringLiteral("Name")), ExampleNames::diesel);
    QVERIFY(view->model()->rowCount() > 0);
    QCOMPARE(editable(view, 0, field), inUser);

    // ...and a move by code back to a standard type switches back.
    ThemeTable(*f.db).first();
    QCOMPARE(types->currentIndex().row(), 0);
    QCOMPARE(editable(view, 0, field), inStandard);
}

void TestCatalogueGrid::fullStopInNumbersOnly()
{
    WindowFixture f;
    f.selectType(ExampleNames::diesel);
    f.choosePage(TMainIdentForm::ComponentPage);
    CatalogueGrid *grid = f.form->CompGrid();
    const int key = ComponentTable(*f.db).valueAt(1, QStringLiteral("Component")).toInt();

    // "1.5" typed into a minimum concentration is entered as 1,5.
    QLineEdit *editor = openEditor(grid, 1, QStringLiteral("MinConc"));
    QVERIFY(editor);
    editor->clear();
    typeText(editor, QStringLiteral("1.5"));
    QCOMPARE(editor->text(), QStringLiteral("1,5"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(ComponentTable(*f.db).state(), TResultSet::State::Browse);
    QSqlQuery stored(moduleConnection(*f.db));
    stored.exec(QStringLiteral("SELECT MinConc FROM Components WHERE Component = %1").arg(key));
    QVERIFY(stored.next());
    QCOMPARE(stored.value(0).toDouble(), 1.5);
    QCOMPARE(cellText(grid, 1, QStringLiteral("MinConc")), QStringLiteral("1,5"));

    // A name keeps the full stop it was typed with.
    editor = openEditor(grid, 0, QStringLiteral("GostName"));
    QVERIFY(editor);
    editor->clear();
    typeText(editor, QStringLiteral("Прим. 1"));
    QCOMPARE(editor->text(), QStringLiteral("Прим. 1"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(ComponentTable(*f.db).state(), TResultSet::State::Browse);
    QCOMPARE(ComponentTable(*f.db).valueAt(0, QStringLiteral("GostName")).toString(),
             QStringLiteral("Прим. 1"));
    QCOMPARE(cellText(grid, 0, QStringLiteral("GostName")), QStringLiteral("Прим. 1"));
}

void TestCatalogueGrid::textThatIsNoNumberRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("leaveKey");
    QTest::newRow("letters, Enter") << QStringLiteral("abc") << int(Qt::Key_Return);
    QTest::newRow("two commas, Enter") << QStringLiteral("1,2,3") << int(Qt::Key_Return);
    QTest::newRow("number and letters, Tab") << QStringLiteral("12abc") << int(Qt::Key_Tab);
    QTest::newRow("a lone sign, Enter") << QStringLiteral("-") << int(Qt::Key_Enter);
    QTest::newRow("infinity, Tab") << QStringLiteral("inf") << int(Qt::Key_Tab);
}

// Text that is no number in a number cell is refused with a word: the editor
// stays open with what was typed, nothing is stored, and a number typed
// then goes in as usual.
void TestCatalogueGrid::textThatIsNoNumberRefused()
{
    QFETCH(QString, typed);
    QFETCH(int, leaveKey);
    WindowFixture f;
    f.selectType(ExampleNames::diesel);
    f.choosePage(TMainIdentForm::ComponentPage);
    CatalogueGrid *grid = f.form->CompGrid();
    const int key = ComponentTable(*f.db).valueAt(0, QStringLiteral("Component")).toInt();

    QLineEdit *editor = openEditor(grid, 0, QStringLiteral("MaxConc"));
    QVERIFY(editor);
    editor->clear();
    typeText(editor, typed);
    f.dialogs.expect(ScriptedDialogs::Kind::Warning,
                     CatalogueItemDelegate::notANumberMessage(editor->text()));
    QTest::keyClick(editor, Qt::Key(leaveKey));
    QCOMPARE(f.dialogs.pendingExpectations(), 0);
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->text(), typed);
    QCOMPARE(cellText(grid, 0, QStringLiteral("MaxConc")), QStringLiteral("3,2"));

    editor->clear();
    typeText(editor, QStringLiteral("4,5"));
    QTest::keyClick(editor, Qt::Key_Return);
    QSqlQuery stored(moduleConnection(*f.db));
    stored.exec(QStringLiteral("SELECT MaxConc FROM Components WHERE Component = %1").arg(key));
    QVERIFY(stored.next());
    QCOMPARE(stored.value(0).toDouble(), 4.5);
}

void TestCatalogueGrid::enterStoresRowAndMovesOn()
{
    WindowFixture f;
    f.selectType(ExampleNames::diesel);
    f.choosePage(TMainIdentForm::ComponentPage);
    CatalogueGrid *grid = f.form->CompGrid();
    CatalogueGridModel &model = WindowFixture::model(grid);

    // A change made without an editor (a ticked box) waits for Enter.
    const QModelIndex group = model.index(0, model.columnOf(QStringLiteral("IsGroup")));
    grid->setCurrentIndex(group);
    QVERIFY(model.setData(group, Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(ComponentTable(*f.db).state(), TResultSet::State::Edit);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(ComponentTable(*f.db).state(), TResultSet::State::Browse);
    QCOMPARE(grid->currentIndex().column(), model.columnOf(QStringLiteral("Enabled")));
    // Past the last column: the first column of the next row.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->currentIndex().row(), 1);
    QCOMPARE(grid->currentIndex().column(), 0);
    QCOMPARE(ComponentTable(*f.db).currentRow(), 1);
}

void TestCatalogueGrid::rowNumbersWhileEditing()
{
    WindowFixture f; // the first type, three grades
    CatalogueGrid *grid = f.form->MixDBGrid();
    const int rows = MixTable(*f.db).recordCount();
    QCOMPARE(rows, 3);
    for (int row = 0; row < rows; ++row)
        QCOMPARE(cellText(grid, row, QStringLiteral("Mix")), QString::number(row + 1));

    // While a row is inserted every row shows "*".
    QVERIFY(MixTable(*f.db).append());
    QCOMPARE(grid->model()->rowCount(), rows + 1);
    for (int row = 0; row <= rows; ++row)
        QCOMPARE(cellText(grid, row, QStringLiteral("Mix")), QStringLiteral("*"));
    MixTable(*f.db).cancel();
    QCOMPARE(grid->model()->rowCount(), rows);
    QCOMPARE(cellText(grid, 0, QStringLiteral("Mix")), QStringLiteral("1"));

    // While a row is edited only that row does.
    MixTable(*f.db).setRecNo(2);
    MixTable(*f.db).edit();
    QCOMPARE(cellText(grid, 0, QStringLiteral("Mix")), QStringLiteral("1"));
    QCOMPARE(cellText(grid, 1, QStringLiteral("Mix")), QStringLiteral("*"));
    MixTable(*f.db).cancel();
    QCOMPARE(cellText(grid, 1, QStringLiteral("Mix")), QStringLiteral("2"));

    // An empty table shows no numbers.
    ThemeTable(*f.db).last();
    MixTable(*f.db).setParam(QStringLiteral("Theme"), -1);
    MixTable(*f.db).requery();
    QCOMPARE(grid->model()->rowCount(), 0);
}

void TestCatalogueGrid::rowColours()
{
    WindowFixture f;
    f.selectType(ExampleNames::diesel);
    const QColor grey(0x80, 0x80, 0x80);
    const QColor oddBackground(0xDD, 0xDD, 0xDD);
    for (CatalogueGrid *grid : {f.form->CompGrid(), f.form->DivideDBGrid()}) {
        CatalogueGridModel &model = WindowFixture::model(grid);
        QVERIFY(model.rowCount() > 0);
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 0; column < model.columnCount(); ++column) {
                const QModelIndex cell = model.index(row, column);
                const QColor background = cell.data(Qt::BackgroundRole).value<QBrush>().color();
                QCOMPARE(background, row % 2 == 0 ? oddBackground
                                                  : QApplication::palette().color(QPalette::Base));
                QCOMPARE(cell.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
            }
        }
    }
    // Switching a component off greys its whole row, and only its row.
    CatalogueGridModel &components = WindowFixture::model(f.form->CompGrid());
    QVERIFY(components.setData(components.index(1, components.columnOf(QStringLiteral("Enabled"))),
                               Qt::Checked, Qt::CheckStateRole));
    for (int column = 0; column < components.columnCount(); ++column) {
        QCOMPARE(components.index(1, column).data(Qt::ForegroundRole).value<QBrush>().color(),
                 grey);
        QCOMPARE(components.index(0, column).data(Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(Qt::black));
    }
    // The types and grades grids keep the grid's own colours.
    for (CatalogueGrid *grid : {f.form->ThemeDBGrid(), f.form->MixDBGrid()}) {
        const QModelIndex cell = grid->model()->index(0, 1);
        QVERIFY(!cell.data(Qt::BackgroundRole).isValid());
        QVERIFY(!cell.data(Qt::ForegroundRole).isValid());
    }
}

void TestCatalogueGrid::gridAndTableKeepOneCurrentRow()
{
    WindowFixture f; // the first type: grades ПТ, СПБТ, БТ
    CatalogueGrid *grid = f.form->MixDBGrid();
    // A move in the grid moves the table, and the selection chain follows.
    grid->setCurrentIndex(grid->model()->index(2, 1));
    QCOMPARE(MixTable(*f.db).currentRow(), 2);
    QCOMPARE(ComponentTable(*f.db).asInt(QStringLiteral("Mix")),
             MixTable(*f.db).asInt(QStringLiteral("Mix")));
    QCOMPARE(f.form->SelectedMixLabel()->text(), QStringLiteral("БТ"));
    // A move by code shows in the grid, in the column the user was in.
    MixTable(*f.db).first();
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(grid->currentIndex().column(), 1);
    // A new type re-reads the grades: the grid shows them from the first.
    f.selectType(ExampleNames::diesel);
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->currentIndex().row(), 0);
}

void TestCatalogueGrid::refusedPostOnLeavingGridShownOnce()
{
    WindowFixture f;
    f.selectType(ExampleNames::diesel);
    f.choosePage(TMainIdentForm::TypePage);
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    CatalogueGrid *grid = f.form->ThemeDBGrid();
    const int row = ThemeTable(*f.db).currentRow();
    grid->setFocus();

    // An emptied name is refused by the catalogue when the focus leaves the grid.
    QLineEdit *editor = openEditor(grid, row, QStringLiteral("Name"));
    QVERIFY(editor);
    QTRY_VERIFY(editor->hasFocus());
    editor->clear();
    f.dialogs.expect(ScriptedDialogs::Kind::Error,
                     QStringLiteral("Невозможно внести значение в базу. Пустое или повторяющееся "
                                    "значение"));
    f.form->ThemeCommentMemo()->setFocus();
    QTRY_VERIFY(f.form->ThemeCommentMemo()->hasFocus());

    QCOMPARE(f.dialogs.texts(ScriptedDialogs::Kind::Error).size(), 1);
    QCOMPARE(ThemeTable(*f.db).state(), TResultSet::State::Browse);
    QCOMPARE(ThemeTable(*f.db).asString(QStringLiteral("Name")), ExampleNames::diesel);
    QCOMPARE(cellText(grid, row, QStringLiteral("Name")), ExampleNames::diesel);
    QCOMPARE(f.form->SelectedTypeLabel()->text(), ExampleNames::diesel);

    // Coming back and leaving again without a change shows nothing more.
    grid->setFocus();
    f.form->ThemeCommentMemo()->setFocus();
    QCOMPARE(f.dialogs.texts(ScriptedDialogs::Kind::Error).size(), 1);
}

void TestCatalogueGrid::commentEditorsFollowAndStore()
{
    WindowFixture f;
    DataMemo *memo = f.form->MixCommentMemo();
    QCOMPARE(memo->toPlainText(), MixTable(*f.db).asString(QStringLiteral("Comment")));
    MixTable(*f.db).next();
    QCOMPARE(memo->toPlainText(), MixTable(*f.db).asString(QStringLiteral("Comment")));

    // The comment of a standard type's grade can be changed; it is stored with
    // the row, here when the page changes.
    const int key = MixTable(*f.db).asInt(QStringLiteral("Mix"));
    memo->setPlainText(QStringLiteral("Новое описание. Вторая фраза"));
    QCOMPARE(MixTable(*f.db).state(), TResultSet::State::Edit);
    f.choosePage(TMainIdentForm::TypePage);
    QCOMPARE(MixTable(*f.db).state(), TResultSet::State::Browse);
    QSqlQuery stored(moduleConnection(*f.db));
    stored.exec(QStringLiteral("SELECT Comment FROM Mixs WHERE Mix = %1").arg(key));
    QVERIFY(stored.next());
    QCOMPARE(stored.value(0).toString(), QStringLiteral("Новое описание. Вторая фраза"));
}

void TestCatalogueGrid::boundControlsWaitWhileSuspended()
{
    WindowFixture f;
    f.selectType(ExampleNames::lpg);
    QVERIFY(MixTable(*f.db).recordCount() > 1);
    DataMemo *memo = f.form->MixCommentMemo();
    DataFieldLabel *label = f.form->SelectedMixLabel();
    const QString firstName = label->text();
    const QString firstComment = memo->toPlainText();

    // Walked through with its controls suspended, the grades table shows
    // nothing of the walk...
    MixTable(*f.db).disableControls();
    MixTable(*f.db).last();
    QCOMPARE(label->text(), firstName);
    QCOMPARE(memo->toPlainText(), firstComment);
    // ...and where it stopped once they are resumed.
    MixTable(*f.db).enableControls();
    QCOMPARE(label->text(), MixTable(*f.db).asString(QStringLiteral("Name")));
    QCOMPARE(memo->toPlainText(), MixTable(*f.db).asString(QStringLiteral("Comment")));
    QVERIFY(label->text() != firstName);
}

void TestCatalogueGrid::clipboardAndFind()
{
    WindowFixture f;
    f.choosePage(TMainIdentForm::TypePage);
    CatalogueGrid *grid = f.form->ThemeDBGrid();
    CatalogueGridModel &model = WindowFixture::model(grid);
    const int name = model.columnOf(QStringLiteral("Name"));
    grid->setCurrentIndex(model.index(0, name));

    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), ExampleNames::lpg);

    // Pasting into a standard type's name changes nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("Вставлено"));
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(ThemeTable(*f.db).state(), TResultSet::State::Browse);
    QCOMPARE(cellText(grid, 0, QStringLiteral("Name")), ExampleNames::lpg);

    // Ctrl+F asks what to find and goes to the next row that has it.
    f.dialogs.inputAnswers.enqueue(QStringLiteral("бензин"));
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(ThemeTable(*f.db).asString(QStringLiteral("Name")),
             QStringLiteral("Бензины автомобильные"));
    f.dialogs.inputAnswers.enqueue(QStringLiteral("нет такого"));
    f.dialogs.expect(ScriptedDialogs::Kind::Information, QStringLiteral("Не найдено: нет такого"));
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(f.dialogs.texts(ScriptedDialogs::Kind::Information),
             QStringList{QStringLiteral("Не найдено: нет такого")});

    // In a user type the name takes what is pasted, and is stored with Enter.
    f.selectType(ExampleNames::diesel);
    grid->setCurrentIndex(model.index(ThemeTable(*f.db).currentRow(), name));
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(ThemeTable(*f.db).asString(QStringLiteral("Name")), QStringLiteral("Вставлено"));
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(ThemeTable(*f.db).state(), TResultSet::State::Browse);
    QCOMPARE(f.form->SelectedTypeLabel()->text(), QStringLiteral("Вставлено"));
}

void TestCatalogueGrid::doubleClickStepsThroughMethodNames()
{
    WindowFixture f;
    f.selectType(ExampleNames::diesel);
    f.choosePage(TMainIdentForm::ComponentPage);
    f.form->MethodCompList = {QStringLiteral("C10"), QStringLiteral("C11")};
    f.form->MethodGroupList = {QStringLiteral("Сумма")};
    CatalogueGrid *grid = f.form->CompGrid();
    const QModelIndex cell =
        grid->model()->index(0, WindowFixture::model(grid).columnOf(QStringLiteral("Name")));
    const QPoint centre = grid->visualRect(cell).center();
    QStringList seen;
    for (int click = 0; click < 3; ++click) {
        // A person's double click: press, release, double click, release.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, centre);
        seen.append(cellText(grid, 0, QStringLiteral("Name")));
    }
    // From "C10": the names after it in the list, round to the start.
    QCOMPARE(seen,
             (QStringList{QStringLiteral("C11"), QStringLiteral("Сумма"), QStringLiteral("C10")}));
    QVERIFY(grid->viewport()->findChildren<QLineEdit *>().isEmpty()
            || !grid->viewport()->findChild<QLineEdit *>()->isVisible());
}

void TestCatalogueGrid::modelsKeepQtRules()
{
    WindowFixture f;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    for (CatalogueGrid *grid :
         {f.form->ThemeDBGrid(), f.form->MixDBGrid(), f.form->CompGrid(), f.form->DivideDBGrid()})
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest));

    // Walk every type and grade, edit, append and cancel, suspend the display.
    for (bool more = ThemeTable(*f.db).first(); more && !ThemeTable(*f.db).eof();
         more = ThemeTable(*f.db).next()) {
        for (bool grade = MixTable(*f.db).first(); grade && !MixTable(*f.db).eof();
             grade = MixTable(*f.db).next()) {
        }
    }
    f.selectType(ExampleNames::diesel);
    QVERIFY(MixTable(*f.db).append());
    MixTable(*f.db).cancel();
    ComponentTable(*f.db).edit();
    ComponentTable(*f.db).setValue(QStringLiteral("MinConc"), 1.75);
    QVERIFY(ComponentTable(*f.db).post());
    f.db->DisableControls();
    ThemeTable(*f.db).first();
    f.db->EnableControls();
    f.form->DisableGrids();
    f.form->EnableGrids();
    QVERIFY(!QTest::currentTestFailed());
}

void TestCatalogueGrid::twoLineTitlesAndWidths()
{
    WindowFixture f;
    f.form->resize(890, 627);
    f.choosePage(TMainIdentForm::ComponentPage);
    CatalogueGrid *grid = f.form->CompGrid();
    QTRY_VERIFY(grid->isVisible());
    CatalogueGridModel &model = WindowFixture::model(grid);
    QCOMPARE(model.headerData(model.columnOf(QStringLiteral("MinConc")), Qt::Horizontal).toString(),
             QStringLiteral("Концентрация\nМинимал."));
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QStringLiteral("Номер"));
    // Fixed columns keep their designed widths; the names share the rest.
    QCOMPARE(grid->columnWidth(0), 32);
    QCOMPARE(grid->columnWidth(model.columnOf(QStringLiteral("MinConc"))), 73);
    QCOMPARE(grid->columnWidth(model.columnOf(QStringLiteral("Enabled"))), 48);
    int total = 0;
    for (int column = 0; column < model.columnCount(); ++column)
        total += grid->columnWidth(column);
    QVERIFY2(qAbs(total - grid->viewport()->width()) <= 1,
             qPrintable(QStringLiteral("%1 of %2").arg(total).arg(grid->viewport()->width())));
    const int name = grid->columnWidth(model.columnOf(QStringLiteral("Name")));
    const int gostName = grid->columnWidth(model.columnOf(QStringLiteral("GostName")));
    QVERIFY(qAbs(name * 262 - gostName * 189) < 262 * 2); // in their designed proportion
    // The header has room for both lines.
    QVERIFY(grid->horizontalHeader()->height() >= 2 * grid->fontMetrics().height());
}

// A grid too narrow for its columns scrolls sideways; its first column stays
// at the left edge, and the keyboard never puts the current cell under it.
void TestCatalogueGrid::firstColumnStaysWhileScrollingSideways()
{
    WindowFixture f;
    f.form->resize(890, 627);
    f.choosePage(TMainIdentForm::ComponentPage);
    CatalogueGrid *grid = f.form->CompGrid();
    QTRY_VERIFY(grid->isVisible());
    FrozenColumn *frozen = grid->frozenColumn();
    QTableView *overlay = frozen->overlay();
    QVERIFY(!overlay->isVisible()); // the columns fit: nothing to keep

    // A grade of several components.
    for (int type = 1; grid->model()->rowCount() < 2 && type <= ThemeTable(*f.db).recordCount();
         ++type) {
        QVERIFY(ThemeTable(*f.db).setRecNo(type));
        for (int mix = 1; grid->model()->rowCount() < 2 && mix <= MixTable(*f.db).recordCount();
             ++mix)
            QVERIFY(MixTable(*f.db).setRecNo(mix));
    }
    QVERIFY(grid->model()->rowCount() >= 2);
    grid->resize(260, grid->height());
    QTRY_VERIFY(grid->horizontalScrollBar()->maximum() > 0);
    QHeaderView *header = grid->horizontalHeader();
    int last = header->logicalIndex(header->count() - 1);
    for (int visual = header->count() - 1; header->isSectionHidden(last); --visual)
        last = header->logicalIndex(visual - 1);
    grid->setCurrentIndex(grid->model()->index(0, last));
    QVERIFY(grid->horizontalScrollBar()->value() > 0);
    QVERIFY(overlay->isVisible());
    QCOMPARE(frozen->column(), grid->horizontalHeader()->logicalIndex(0));
    QCOMPARE(overlay->width(), grid->columnWidth(frozen->column()));
    QCOMPARE(overlay->x(), grid->verticalHeader()->width() + grid->frameWidth());
    QCOMPARE(overlay->horizontalHeader()->height(), grid->horizontalHeader()->height());
    QCOMPARE(overlay->model(), grid->model());
    QCOMPARE(overlay->selectionModel(), grid->selectionModel());

    // Left through every column: each current cell is clear of the overlay.
    const int second = grid->horizontalHeader()->logicalIndex(1);
    while (grid->currentIndex().column() != second) {
        const int before = grid->currentIndex().column();
        QTest::keyClick(grid, Qt::Key_Left);
        QVERIFY(grid->currentIndex().column() != before);
        QVERIFY2(grid->columnViewportPosition(grid->currentIndex().column())
                     >= frozen->coveredWidth(),
                 qPrintable(QString::number(grid->currentIndex().column())));
    }

    // A click on the overlay chooses that row.
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    QVERIFY(overlay->isVisible());
    const QModelIndex nextRow = overlay->model()->index(1, frozen->column());
    QTest::mouseClick(overlay->viewport(), Qt::LeftButton, {},
                      overlay->visualRect(nextRow).center());
    QCOMPARE(WindowFixture::model(grid).currentRow(), 1);

    // Back at the left edge the grid's own column shows again.
    grid->horizontalScrollBar()->setValue(0);
    QVERIFY(!overlay->isVisible());
}

// A value still being typed when the window closes is stored, as leaving the
// row stores it.
void TestCatalogueGrid::closingStoresTypedValue()
{
    WindowFixture f;
    f.selectType(ExampleNames::diesel);
    f.form->show();
    f.choosePage(TMainIdentForm::ComponentPage);
    CatalogueGrid *grid = f.form->CompGrid();
    const int key = ComponentTable(*f.db).valueAt(0, QStringLiteral("Component")).toInt();
    QLineEdit *editor = openEditor(grid, 0, QStringLiteral("MaxConc"));
    QVERIFY(editor);
    editor->clear();
    typeText(editor, QStringLiteral("4,7"));

    QVERIFY(f.form->close());

    QSqlQuery stored(moduleConnection(*f.db));
    stored.exec(QStringLiteral("SELECT MaxConc FROM Components WHERE Component = %1").arg(key));
    QVERIFY(stored.next());
    QCOMPARE(stored.value(0).toDouble(), 4.7);
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TestCatalogueGrid::closingWithRefusedValueAsks_data()
{
    QTest::addColumn<bool>("close");
    QTest::newRow("stay") << false;
    QTest::newRow("close anyway") << true;
}

// A typed value the catalogue refuses (an empty grade name) is said with its
// reason, and the operator chooses whether to close without it.
void TestCatalogueGrid::closingWithRefusedValueAsks()
{
    QFETCH(bool, close);
    WindowFixture f;
    f.selectType(ExampleNames::diesel);
    f.form->show();
    f.choosePage(TMainIdentForm::MixPage);
    CatalogueGrid *grid = f.form->MixDBGrid();
    const QString name = MixTable(*f.db).asString(QStringLiteral("Name"));
    QLineEdit *editor = openEditor(grid, MixTable(*f.db).recNo() - 1, QStringLiteral("Name"));
    QVERIFY(editor);
    editor->clear();
    f.dialogs.expect(ScriptedDialogs::Kind::Error);
    f.dialogs.confirmAnswers.enqueue(close);

    QCOMPARE(f.form->close(), close);

    QCOMPARE(f.dialogs.pendingExpectations(), 0);
    QCOMPARE(f.dialogs.texts(ScriptedDialogs::Kind::Confirm),
             QStringList{QStringLiteral("Введённое значение не сохранено. Закрыть программу?")});
    QCOMPARE(f.form->isVisible(), !close);
    QCOMPARE(MixTable(*f.db).asString(QStringLiteral("Name")), name);
}

QTEST_MAIN(TestCatalogueGrid)
#include "test_cataloguegrid.moc"
