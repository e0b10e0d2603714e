// Table models over the database module's result sets, each watched by
// QAbstractItemModelTester, on a real catalogue: appends, cancels, posts,
// re-reads, moves of the selection chain and suspended displays.
#include "catalogueconnection.h"
#include "moduletables.h"
#include "refusededits.h"
#include "resultsettablemodel.h"
#include "scripteddialogs.h"
#include "sqlstatement.h"
#include "storeconnection.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <memory>

using Kind = CellFormat::Kind;
using Column = ResultSetTableModel::Column;

namespace {

// The error text expected when a post meets an empty or repeated value.
// refusedMoveKeepsTheCurrentRow scripts the dialog with it.
const QString emptyOrRepeatedText =
    QStringLiteral("Невозможно внести значение в базу. Пустое или повторяющееся значение");

// Each column is a catalogue field, a heading where "|" starts a second line, and an optional
// display kind. The type key uses RowNumber (the position), while the grade key uses Integer (the
// field's own value).
const QList<Column> themeColumns = {
    {"Theme", "№", Kind::RowNumber},
    {"Name", "Наименование"},
    {"Comment", "Описание"},
    {"GostTheme", "Польз.", Kind::CheckBox},
};
const QList<Column> mixColumns = {{"Mix", "№", Kind::Integer}, {"Name", "Наименование"}};
// The order must match ComponentColumn below. Tests index cells by those enumerators, and setData
// reads componentColumns.at(column).field to query the stored value.
const QList<Column> componentColumns = {
    {"Component", "№", Kind::RowNumber},
    {"Name", "Наименование(в методе)"},
    {"GostName", "Наименование(в стандарте)"},
    {"MinConc", "Концентрация|Минимал.", Kind::Number},
    {"MaxConc", "Концентрация|Максимал.", Kind::Number},
    {"IsGroup", "Группа", Kind::CheckBox},
    {"Enabled", "Выкл.", Kind::CheckBox},
};
// Name1 and Name2 are the component names shown in the ratio page.
// flagsFollowWritabilityAndReadOnlySwitch shows they cannot be edited, while the bounds can.
const QList<Column> divideColumns = {
    {"Name1", "Наименование компонентов/групп|Делимое"},
    {"Name2", "Наименование компонентов/групп|Делитель"},
    {"MinConc", "Соотношение|Минимал.", Kind::Number},
    {"MaxConc", "Соотношение|Максимал.", Kind::Number},
    {"Enabled", "Выкл.", Kind::CheckBox},
};

enum ComponentColumn { CompKey, CompName, CompGost, CompMin, CompMax, CompGroup, CompOff };

// The models move and edit the lists through the module's page operations,
// as the window's grids do.
ResultSetTableModel::Editing pageEditing(TDBModule &module, TDBModule::Page page)
{
    // Both lambdas capture the module by reference, so it must outlive every model built with
    // them. This is why cleanup and databaseFailureIsReportedNotThrown destroy the models before
    // the module.
    return {[&module, page](int recNo) { return module.MoveOnPage(page, recNo); },
            [&module, page](const QString &field, const QVariant &value) {
                module.SetPageField(page, field, value);
            }};
}

} // namespace

class TestResultSetTableModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void appendCancelAndPostAreRowChanges();
    void followsTheSelectionChain();
    void suspendedDisplayIsOneReset();
    void suspensionAroundAnAppend();
    void dataAndHeaders();
    void flagsFollowWritabilityAndReadOnlySwitch();
    void setData_data();
    void setData();
    void editingAnotherRowPostsThePendingEdit();
    void refusedMoveKeepsTheCurrentRow();
    void databaseFailureIsReportedNotThrown();
    void cellColours();
    void resultSetDestroyedFirst();

private:
    // The busy timeout is in milliseconds. databaseFailureIsReportedNotThrown passes 50 so that
    // the locked catalogue is reported sooner.
    std::unique_ptr<TDBModule> openModule(int busyTimeoutMs = 2000);
    // Runs SQL on the module's own connection and returns the first column of the first row, or an
    // invalid QVariant when there is no row.
    QVariant scalar(const QString &sql);

    std::unique_ptr<TempCatalogue> m_catalogue;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TDBModule> m_db;
    std::unique_ptr<ResultSetTableModel> m_themes;
    std::unique_ptr<ResultSetTableModel> m_mixes;
    std::unique_ptr<ResultSetTableModel> m_components;
    std::unique_ptr<ResultSetTableModel> m_divides;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
};

// Бензины: АИ-92 (Бензол 0.5..1.5, Толуол, ratios Бензол/Толуол and
// Толуол/Бензол) and АИ-95 (Ксилол); Дизели: Летнее; Пустой without grades.
void TestResultSetTableModel::init()
{
    m_catalogue = std::make_unique<TempCatalogue>();
    // The test object lives across all test functions, so scripted dialogs left by one test are
    // dropped here.
    m_dialogs.clear();
    {
        // This module only fills the catalogue and is destroyed at the end of the block. m_db then
        // opens the catalogue and reads it with all rows in place.
        TDBModule db(m_catalogue->path());
        showRefusedEdits(db, m_dialogs);
        const int petrol = db.InsertTheme(QStringLiteral("Бензины"), QString());
        const int diesel = db.InsertTheme(QStringLiteral("Дизели"), QString());
        db.InsertTheme(QStringLiteral("Пустой"), QString());
        const int ai92 = db.InsertMix(QStringLiteral("АИ-92"), QString(), petrol);
        const int ai95 = db.InsertMix(QStringLiteral("АИ-95"), QString(), petrol);
        db.InsertMix(QStringLiteral("Летнее"), QString(), diesel);
        db.InsertComponent(ai92, 0.5, 1.5, QStringLiteral("Бензол"), QStringLiteral("бензол"),
                           false, false);
        db.InsertComponent(ai92, 3, 4, QStringLiteral("Толуол"), QStringLiteral("толуол"), true,
                           true);
        db.InsertComponent(ai95, 0, 5, QStringLiteral("Ксилол"), QStringLiteral("ксилол"), false,
                           false);
        // Builds the two component lists of АИ-92, both on Бензол. Moving the second list to
        // Толуол makes the first ratio Бензол/Толуол with bounds 0.5..2. Moving the first list on
        // and the second list back gives Толуол/Бензол with bounds 0.25..1.
        db.CreateCompListQuery(true, ai92);
        ModuleTablesForTests::compList2(db).next();
        db.InsertDivide(ai92, 0.5, 2, false);
        ModuleTablesForTests::compList1(db).next();
        ModuleTablesForTests::compList2(db).first();
        db.InsertDivide(ai92, 0.25, 1, false);
    }
    m_db = openModule();
    // Each model shows one page's result set, and its moves and edits go through that same page of
    // the module.
    const auto model = [this](TDBModule::Page page, const QList<Column> &columns) {
        return std::make_unique<ResultSetTableModel>(m_db->PageTable(page),
                                                     pageEditing(*m_db, page), columns);
    };
    m_themes = model(TDBModule::Page::Types, themeColumns);
    m_mixes = model(TDBModule::Page::Grades, mixColumns);
    m_components = model(TDBModule::Page::Components, componentColumns);
    m_divides = model(TDBModule::Page::Ratios, divideColumns);
    for (QAbstractItemModel *model : {static_cast<QAbstractItemModel *>(m_themes.get()),
                                      static_cast<QAbstractItemModel *>(m_mixes.get()),
                                      static_cast<QAbstractItemModel *>(m_components.get()),
                                      static_cast<QAbstractItemModel *>(m_divides.get())}) {
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Fatal));
    }
}

void TestResultSetTableModel::cleanup()
{
    m_testers.clear();
    m_themes.reset();
    m_mixes.reset();
    m_components.reset();
    m_divides.reset();
    m_db.reset();
    m_catalogue.reset();
}

std::unique_ptr<TDBModule> TestResultSetTableModel::openModule(int busyTimeoutMs)
{
    auto module = std::make_unique<TDBModule>(m_catalogue->path(), nullptr, busyTimeoutMs);
    showRefusedEdits(*module, m_dialogs);
    return module;
}

QVariant TestResultSetTableModel::scalar(const QString &sql)
{
    QSqlQuery query = SqlStatement::execute(moduleConnection(*m_db), sql, {});
    return query.next() ? query.value(0) : QVariant();
}

void TestResultSetTableModel::appendCancelAndPostAreRowChanges()
{
    ResultSetTableModel &model = *m_components;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy current(&model, &ResultSetTableModel::currentRowChanged);
    // АИ-92, the first grade of the first type, has Бензол and Толуол.
    QCOMPARE(model.rowCount(), 2);

    // rowsInserted's second argument is the first new row. The new row is 2, and the current row
    // follows it there.
    QVERIFY(ComponentTable(*m_db).append());
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 2);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(current.last().at(0).toInt(), 2);
    // "*" in the vertical header marks the appended row. The other rows have no header text.
    QCOMPARE(model.headerData(2, Qt::Vertical).toString(), QStringLiteral("*"));
    QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QString());
    // While a row is appended every row number reads "*".
    QCOMPARE(model.index(0, CompKey).data().toString(), QStringLiteral("*"));
    QCOMPARE(model.index(2, CompKey).data().toString(), QStringLiteral("*"));

    // Cancel removes row 2 as a row removal, not a reset, and the row numbers read 1 and 2 again.
    ComponentTable(*m_db).cancel();
    QCOMPARE(model.index(0, CompKey).data().toString(), QStringLiteral("1"));
    QCOMPARE(model.index(1, CompKey).data().toString(), QStringLiteral("2"));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), 2);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.currentRow(), 0);
    QCOMPARE(current.last().at(0).toInt(), 0);

    // Appended through the model's own setData on the new row, then stored.
    QVERIFY(ComponentTable(*m_db).append());
    QVERIFY(model.setData(model.index(2, CompName), QStringLiteral("Нонан")));
    // No column shows Mix, so the test sets it on the result set directly before posting.
    ComponentTable(*m_db).setValue(QStringLiteral("Mix"), 1);
    QCOMPARE(model.index(2, CompName).data().toString(), QStringLiteral("Нонан"));
    // After post the row stays, its "*" goes, and the current record holds the key the catalogue
    // gave it, the largest Component.
    QVERIFY(ComponentTable(*m_db).post());
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.headerData(2, Qt::Vertical).toString(), QString());
    QCOMPARE(ComponentTable(*m_db).asInt(QStringLiteral("Component")),
             scalar(QStringLiteral("SELECT max(Component) FROM Components")).toInt());
    // RowNumber shows the position, so the stored row reads "3". MinConc was never set and reads
    // "0".
    QCOMPARE(model.index(2, CompKey).data().toString(), QStringLiteral("3"));
    QCOMPARE(model.index(2, CompMin).data().toString(), QStringLiteral("0")); // the default
    // The whole append, cancel and post cycle happened through row inserts and removals, without
    // one reset.
    QCOMPARE(resets.count(), 0);
}

void TestResultSetTableModel::followsTheSelectionChain()
{
    QSignalSpy mixResets(m_mixes.get(), &QAbstractItemModel::modelReset);
    QSignalSpy themeCurrent(m_themes.get(), &ResultSetTableModel::currentRowChanged);
    QCOMPARE(m_mixes->rowCount(), 2);
    QCOMPARE(m_divides->rowCount(), 2);

    // Moving the type re-reads its grades with one reset. Дизели has only Летнее, which has no
    // components or ratios.
    QVERIFY(m_themes->setCurrentRow(1));
    QCOMPARE(themeCurrent.count(), 1);
    QCOMPARE(themeCurrent.at(0).at(0).toInt(), 1);
    QCOMPARE(mixResets.count(), 1);
    QCOMPARE(m_mixes->rowCount(), 1);
    QCOMPARE(m_mixes->index(0, 1).data().toString(), QStringLiteral("Летнее"));
    QCOMPARE(m_components->rowCount(), 0);
    QCOMPARE(m_divides->rowCount(), 0);

    QVERIFY(m_themes->setCurrentRow(2)); // no grades: the children are empty
    QCOMPARE(m_mixes->rowCount(), 0);
    QCOMPARE(m_components->rowCount(), 0);

    QVERIFY(m_themes->setCurrentRow(0));
    // АИ-95, the second grade of Бензины, has only Ксилол.
    QVERIFY(m_mixes->setCurrentRow(1));
    QCOMPARE(m_components->rowCount(), 1);
    QCOMPARE(m_components->index(0, CompName).data().toString(), QStringLiteral("Ксилол"));
    QVERIFY(m_themes->setCurrentRow(0)); // the current row: nothing happens
    QCOMPARE(m_mixes->currentRow(), 1);
    // Row 7 is past the three types, so the move is refused. No signal is emitted, and the last
    // one still carries 0.
    QVERIFY(!m_themes->setCurrentRow(7));
    QCOMPARE(themeCurrent.last().at(0).toInt(), 0);
}

void TestResultSetTableModel::suspendedDisplayIsOneReset()
{
    QSignalSpy themeResets(m_themes.get(), &QAbstractItemModel::modelReset);
    QSignalSpy mixResets(m_mixes.get(), &QAbstractItemModel::modelReset);
    QSignalSpy themeCurrent(m_themes.get(), &ResultSetTableModel::currentRowChanged);

    // The two calls nest: the first EnableControls below ends only the inner one.
    m_db->DisableControls();
    m_db->DisableControls();
    // A fourth type is inserted, re-read, and made current, all while the display is suspended.
    m_db->InsertTheme(QStringLiteral("Новый"), QString());
    ThemeTable(*m_db).requery();
    ThemeTable(*m_db).last();
    // The views keep what they were told: three types, the grades of the first.
    QCOMPARE(m_themes->rowCount(), 3);
    QCOMPARE(m_mixes->rowCount(), 2);
    QCOMPARE(m_mixes->index(1, 1).data(), QVariant()); // the set holds no row there now
    m_db->EnableControls();
    QCOMPARE(themeResets.count(), 0);
    QCOMPARE(themeCurrent.count(), 0);
    // The outer EnableControls gives one reset per model and one currentRowChanged carrying 3, the
    // row last() moved to. Новый has no grades, so the grade model becomes empty.
    m_db->EnableControls();
    QCOMPARE(themeResets.count(), 1);
    QCOMPARE(mixResets.count(), 1);
    QCOMPARE(m_themes->rowCount(), 4);
    QCOMPARE(m_mixes->rowCount(), 0);
    QCOMPARE(themeCurrent.count(), 1);
    QCOMPARE(themeCurrent.at(0).at(0).toInt(), 3);
}

// A suspension that starts or ends while a row is being appended still gives
// each model whole pairs of notifications.
void TestResultSetTableModel::suspensionAroundAnAppend()
{
    TResultSet &set = ComponentTable(*m_db);
    QSignalSpy resets(m_components.get(), &QAbstractItemModel::modelReset);
    // The append happens under suspension, so the model still shows 2 rows. Enabling gives one
    // reset to 3 rows, with the "*" mark on the new row.
    set.disableControls();
    QVERIFY(set.append());
    QCOMPARE(m_components->rowCount(), 2);
    set.enableControls();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(m_components->rowCount(), 3);
    QCOMPARE(m_components->headerData(2, Qt::Vertical).toString(), QStringLiteral("*"));

    set.disableControls();
    // A cancel under suspension likewise arrives as one reset back to 2 rows, with the mark gone.
    set.cancel();
    set.enableControls();
    QCOMPARE(resets.count(), 2);
    QCOMPARE(m_components->rowCount(), 2);
    QCOMPARE(m_components->headerData(0, Qt::Vertical).toString(), QString());
}

void TestResultSetTableModel::dataAndHeaders()
{
    ResultSetTableModel &model = *m_components;
    QCOMPARE(model.columnCount(), componentColumns.size());
    QCOMPARE(model.headerData(CompMin, Qt::Horizontal).toString(),
             QStringLiteral("Концентрация\nМинимал."));
    QCOMPARE(model.headerData(CompName, Qt::Horizontal).toString(),
             QStringLiteral("Наименование(в методе)"));
    // 0.5 reads "0,5" in both DisplayRole and EditRole. The whole number 4 is shown without
    // decimals.
    QCOMPARE(model.index(0, CompMin).data().toString(), QStringLiteral("0,5"));
    QCOMPARE(model.index(0, CompMin).data(Qt::EditRole).toString(), QStringLiteral("0,5"));
    QCOMPARE(model.index(0, CompMax).data().toString(), QStringLiteral("1,5"));
    QCOMPARE(model.index(1, CompMax).data().toString(), QStringLiteral("4"));
    QCOMPARE(model.index(0, CompName).data().toString(), QStringLiteral("Бензол"));
    QCOMPARE(model.index(0, CompOff).data(), QVariant()); // a check box has no text
    QCOMPARE(model.index(0, CompOff).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(model.index(1, CompOff).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model.index(1, CompGroup).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model.index(0, CompName).data(Qt::CheckStateRole), QVariant());
    // Number columns are right-aligned.
    QCOMPARE(model.index(0, CompMin).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));
    // columnOf finds a field regardless of case and returns -1 for a field that no column shows.
    QCOMPARE(model.columnOf(QStringLiteral("maxconc")), int(CompMax));
    QCOMPARE(model.columnOf(QStringLiteral("Nothing")), -1);

    QCOMPARE(m_divides->index(0, 0).data().toString(), QStringLiteral("Бензол"));
    QCOMPARE(m_divides->index(0, 1).data().toString(), QStringLiteral("Толуол"));
    QCOMPARE(m_divides->index(1, 2).data().toString(), QStringLiteral("0,25"));
    QCOMPARE(m_themes->index(0, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

void TestResultSetTableModel::flagsFollowWritabilityAndReadOnlySwitch()
{
    ResultSetTableModel &model = *m_components;
    // The key column takes no edits. A check box is user-checkable but not editable, since it is
    // toggled in place instead of through an editor.
    QVERIFY(!(model.flags(model.index(0, CompKey)) & Qt::ItemIsEditable)); // the key
    QVERIFY(model.flags(model.index(0, CompName)) & Qt::ItemIsEditable);
    QVERIFY(model.flags(model.index(0, CompOff)) & Qt::ItemIsUserCheckable);
    QVERIFY(!(model.flags(model.index(0, CompOff)) & Qt::ItemIsEditable)); // toggled in place
    QVERIFY(!(model.flags(model.index(0, CompName)) & Qt::ItemIsUserCheckable));
    // The user flag is stored, but the window never lets it be ticked.
    QVERIFY(m_themes->flags(m_themes->index(0, 3)) & Qt::ItemIsUserCheckable);
    m_themes->setColumnReadOnly(3, true);
    QVERIFY(!(m_themes->flags(m_themes->index(0, 3)) & Qt::ItemIsUserCheckable));
    // A read-only check-box column refuses a CheckStateRole edit as well.
    QVERIFY(!m_themes->setData(m_themes->index(0, 3), int(Qt::Unchecked), Qt::CheckStateRole));

    model.setColumnReadOnly(CompName, true);
    QVERIFY(!(model.flags(model.index(0, CompName)) & Qt::ItemIsEditable));
    QVERIFY(!model.setData(model.index(0, CompName), QStringLiteral("x")));
    // The refused edit did not start editing: the set is still in Browse.
    QCOMPARE(ComponentTable(*m_db).state(), TResultSet::State::Browse);
    QVERIFY(model.flags(model.index(0, CompGost)) & Qt::ItemIsEditable);
    // setAllColumnsReadOnly covers check boxes too, and turning it off restores the per-column
    // flags.
    model.setAllColumnsReadOnly(true);
    QVERIFY(!(model.flags(model.index(0, CompOff)) & Qt::ItemIsUserCheckable));
    model.setAllColumnsReadOnly(false);
    QVERIFY(model.flags(model.index(0, CompName)) & Qt::ItemIsEditable);

    // The view's names come from the components: read-only; the bounds go to Divides.
    QVERIFY(!(m_divides->flags(m_divides->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(m_divides->flags(m_divides->index(0, 3)) & Qt::ItemIsEditable);
}

void TestResultSetTableModel::setData_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    // After post, "stored" holds the field's text in Components for Component=1 (Бензол, row 0),
    // or "<null>" for SQL NULL.
    QTest::addColumn<QString>("stored"); // the column in the catalogue after post

    const int edit = Qt::EditRole;
    QTest::newRow("decimal comma") << int(CompMax) << edit << QVariant("2,75") << true << "2.75";
    // Surrounding spaces are trimmed and a decimal point is accepted as well as a comma.
    QTest::newRow("decimal point") << int(CompMax) << edit << QVariant(" 2.75 ") << true << "2.75";
    QTest::newRow("number from code") << int(CompMin) << edit << QVariant(0.125) << true << "0.125";
    // "2,7,5" is not a number, so the edit is refused and Бензол's maximum stays 1.5.
    QTest::newRow("not a number") << int(CompMax) << edit << QVariant("2,7,5") << false << "1.5";
    // Empty text clears a number to NULL instead of being refused.
    QTest::newRow("cleared number") << int(CompMax) << edit << QVariant("") << true << "<null>";
    QTest::newRow("text") << int(CompGost) << edit << QVariant("бензол C6") << true << "бензол C6";
    QTest::newRow("check box ticked")
        << int(CompOff) << int(Qt::CheckStateRole) << QVariant(int(Qt::Checked)) << true << "1";
    // A check state is accepted both as a plain int and as a Qt::CheckState value.
    QTest::newRow("check state as Qt's enum") << int(CompOff) << int(Qt::CheckStateRole)
                                              << QVariant::fromValue(Qt::Checked) << true << "1";
    // A check box also takes a bool through EditRole.
    QTest::newRow("check box as edit value")
        << int(CompGroup) << edit << QVariant(true) << true << "1";
    // DisplayRole is refused on a check box, so Enabled keeps 0.
    QTest::newRow("check box wants check state")
        << int(CompOff) << int(Qt::DisplayRole) << QVariant("1") << false << "0";
    // The key column refuses the edit, so Component stays 1.
    QTest::newRow("key is read-only") << int(CompKey) << edit << QVariant("9") << false << "1";
}

void TestResultSetTableModel::setData()
{
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QString, stored);

    ResultSetTableModel &model = *m_components;
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QCOMPARE(model.setData(model.index(0, column), value, role), accepted);
    // dataChanged is emitted exactly when the edit is accepted.
    QCOMPARE(changed.isEmpty(), !accepted);
    // Post runs in every case, so it must also succeed when a refused edit left nothing pending.
    QVERIFY(ComponentTable(*m_db).post());
    const QString field = componentColumns.at(column).field;
    const QVariant inCatalogue =
        scalar(QStringLiteral("SELECT %1 FROM Components WHERE Component=1").arg(field));
    QCOMPARE(inCatalogue.isNull() ? QStringLiteral("<null>") : inCatalogue.toString(), stored);
}

void TestResultSetTableModel::editingAnotherRowPostsThePendingEdit()
{
    ResultSetTableModel &model = *m_components;
    // The first edit starts editing row 0 and marks it "*" in both the vertical header and its
    // row-number cell.
    QVERIFY(model.setData(model.index(0, CompGost), QStringLiteral("C6H6")));
    QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("*"));
    // Only the edited row's number reads "*".
    QCOMPARE(model.index(0, CompKey).data().toString(), QStringLiteral("*"));
    QCOMPARE(model.index(1, CompKey).data().toString(), QStringLiteral("2"));
    // Another cell of the same row: the edit goes on.
    QVERIFY(model.setData(model.index(0, CompMin), QStringLiteral("0,75")));
    QCOMPARE(scalar(QStringLiteral("SELECT GostName FROM Components WHERE Component=1")),
             QVariant(QStringLiteral("бензол")));
    // Editing row 1 first moves there, which posts both of row 0's fields together as "C6H6/0.75".
    // The "*" mark then moves to row 1.
    QVERIFY(model.setData(model.index(1, CompGost), QStringLiteral("C7H8")));
    QCOMPARE(model.currentRow(), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT GostName || '/' || MinConc FROM Components "
                                   "WHERE Component=1")),
             QVariant(QStringLiteral("C6H6/0.75")));
    QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QString());
    QCOMPARE(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("*"));

    // A move of the grade re-reads the components: the pending edit is stored.
    QVERIFY(m_mixes->setCurrentRow(1));
    QCOMPARE(scalar(QStringLiteral("SELECT GostName FROM Components WHERE Component=2")),
             QVariant(QStringLiteral("C7H8")));
    QVERIFY(m_dialogs.shown.isEmpty());
}

void TestResultSetTableModel::refusedMoveKeepsTheCurrentRow()
{
    ResultSetTableModel &model = *m_components;
    QSignalSpy current(&model, &ResultSetTableModel::currentRowChanged);
    // An empty name is accepted as a pending edit. It is refused only when the move to row 1 tries
    // to post it.
    QVERIFY(model.setData(model.index(0, CompName), QString()));
    m_dialogs.expect(ScriptedDialogs::Kind::Error, emptyOrRepeatedText);
    QVERIFY(!model.setCurrentRow(1));
    QCOMPARE(m_dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{emptyOrRepeatedText});
    // The refused move emits one currentRowChanged carrying 0 and leaves row 0 current. The
    // pending edit is dropped, so the name reads "Бензол" again and the "*" mark goes.
    QCOMPARE(current.count(), 1);
    QCOMPARE(current.at(0).at(0).toInt(), 0);
    QCOMPARE(model.currentRow(), 0);
    QCOMPARE(model.index(0, CompName).data().toString(), QStringLiteral("Бензол"));
    QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QString());

    // A refused appended row goes away again.
    m_dialogs.clear();
    QVERIFY(ComponentTable(*m_db).append());
    // The appended row gets a standard name but no method name. The move to row 0 then fails to
    // post it, and the row is removed, leaving 2.
    QVERIFY(model.setData(model.index(2, CompGost), QStringLiteral("без имени")));
    m_dialogs.expect(ScriptedDialogs::Kind::Error, emptyOrRepeatedText);
    QVERIFY(!model.setCurrentRow(0));
    QCOMPARE(m_dialogs.texts(ScriptedDialogs::Kind::Error).size(), 1);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.currentRow(), 0);
}

// The ratios have no post-error handler: a failure of the database reaches the
// model, which reports it instead of throwing into the view; the edit stays.
void TestResultSetTableModel::databaseFailureIsReportedNotThrown()
{
    // The models and testers built on the old module are destroyed before m_db is replaced,
    // because their editing lambdas hold a reference to it.
    m_testers.clear();
    m_themes.reset();
    m_mixes.reset();
    m_components.reset();
    m_divides.reset();
    m_db = openModule(50);
    ResultSetTableModel model(m_db->DivideTable(), pageEditing(*m_db, TDBModule::Page::Ratios),
                              divideColumns);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy errors(&model, &ResultSetTableModel::errorOccurred);

    // Sets the first ratio's maximum (column 3) to 9 as a pending edit.
    QVERIFY(model.setData(model.index(0, 3), QStringLiteral("9")));
    const QString other = CatalogueConnection::uniqueName();
    {
        // A second connection holds the write lock with BEGIN IMMEDIATE, so the post that the move
        // triggers fails with a "locked" error. The scope ends the QSqlDatabase handle before
        // close.
        QSqlDatabase db = CatalogueConnection::open(m_catalogue->path(), other);
        QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
        QVERIFY(!model.setCurrentRow(1));
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    }
    CatalogueConnection::close(other);
    QCOMPARE(errors.count(), 1);
    QVERIFY2(errors.at(0).at(0).toString().contains(QLatin1String("locked")),
             qPrintable(errors.at(0).at(0).toString()));
    // After the failure the row, the Edit state and the value 9 are all kept. Once the lock is
    // released, the same move posts and stores 9.
    QCOMPARE(model.currentRow(), 0);
    QCOMPARE(DivideTable(*m_db).state(), TResultSet::State::Edit);
    QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("9"));

    QVERIFY(model.setCurrentRow(1));
    QCOMPARE(scalar(QStringLiteral("SELECT MaxConc FROM Divides WHERE Divide=1")).toDouble(), 9.0);
}

void TestResultSetTableModel::cellColours()
{
    ResultSetTableModel &model = *m_components;
    QCOMPARE(model.index(0, 0).data(Qt::BackgroundRole), QVariant());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Switched-off rows grey, the rest alternating.
    model.setCellColours([this](int row, int) {
        const bool off = ComponentTable(*m_db).valueAt(row, QStringLiteral("Enabled")).toBool();
        return CellColours{row % 2 ? QColor(Qt::yellow) : QColor(),
                           off ? QColor(Qt::gray) : QColor()};
    });
    // Installing the callback emits one dataChanged so views repaint.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.index(0, CompName).data(Qt::BackgroundRole), QVariant());
    QCOMPARE(model.index(0, CompName).data(Qt::ForegroundRole), QVariant());
    QCOMPARE(model.index(1, CompName).data(Qt::BackgroundRole).value<QBrush>().color(),
             QColor(Qt::yellow));
    QCOMPARE(model.index(1, CompName).data(Qt::ForegroundRole).value<QBrush>().color(),
             QColor(Qt::gray));
}

void TestResultSetTableModel::resultSetDestroyedFirst()
{
    QSignalSpy resets(m_themes.get(), &QAbstractItemModel::modelReset);
    // The testers are cleared first, and then the module, with its result sets, is destroyed while
    // the models are still alive.
    m_testers.clear();
    m_db.reset();
    // Losing the result set gives each model one reset to an empty table with no set. After that,
    // moves are refused and cells give an invalid QVariant.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(m_themes->rowCount(), 0);
    QCOMPARE(m_themes->resultSet(), nullptr);
    QVERIFY(!m_themes->setCurrentRow(0));
    QCOMPARE(m_themes->index(0, 0).data(), QVariant());
}

QTEST_GUILESS_MAIN(TestResultSetTableModel)
#include "test_resultsettablemodel.moc"
