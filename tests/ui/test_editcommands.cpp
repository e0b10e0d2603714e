// The catalogue editing commands of the main window on real catalogues: adding
// and deleting by page, the refusals in standard types, duplication, deleting
// every component, adding the method's names, synchronisation, the ratio
// dialog, export and import, and that a failed change leaves the catalogue as
// it was. Dialogs are answered through ScriptedDialogs; the window's own modal
// dialogs are worked by clicking their buttons.
#include "cataloguedamage.h"
#include "cataloguegrid.h"
#include "cataloguerevision.h"
#include "cataloguestore.h"
#include "examplecatalogue.h"
#include "exchangexml.h"
#include "insertratio.h"
#include "mainactions.h"
#include "moduletables.h"
#include "sqlstatement.h"
#include "storeconnection.h"
#include "tcompdivideform.h"
#include "tfabout.h"
#include "tthemelistform.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

using Kind = ScriptedDialogs::Kind;

namespace {

const QString addOnlyUserTypes =
    QStringLiteral("Разрешено добавление только в пользовательские типы");
const QString deleteOnlyUserTypes =
    QStringLiteral("Разрешено удаление только в типах, добавленных пользователем");

// Works the modal dialog of type Dialog once it is on screen.
template <typename Dialog> void whenShown(std::function<void(Dialog *)> act)
{
    // A zero-delay single shot fires on the first pass of an event loop, and that pass happens
    // inside the modal dialog's own loop once the triggered action opens it. The lambda holds its
    // own copy of act, so it outlives the caller's frame.
    QTimer::singleShot(0, [act] {
        // The test holds no handle on the dialog, so every top-level widget is scanned. Only a
        // visible widget of the requested type counts, which skips a hidden instance left over
        // from an earlier step.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<Dialog *>(widget); dialog && dialog->isVisible()) {
                act(dialog);
                // Returning at the first match means act runs at most once for each whenShown
                // call.
                return;
            }
        }
        // Reached when no visible dialog of this type exists when the timer fires. The failure is
        // recorded against the running test slot, and the lambda returns.
        QFAIL("the dialog is not shown");
    });
}

// Counts rows through the catalogue's own connection. The table argument is appended raw, so
// callers can pass a WHERE clause, as in "Components WHERE Mix=3". A failed query or an empty
// result gives -1, which no real count equals.
int count(TDBModule &db, const QString &table)
{
    QSqlQuery query(moduleConnection(db));
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !query.next())
        return -1;
    return query.value(0).toInt();
}

// Everything the catalogue stores, as text, to see that nothing changed.
QStringList catalogueContents(TDBModule &db)
{
    // Each table is read in the order of its key column, so two snapshots of the same data always
    // list the same lines in the same order.
    QStringList rows;
    // One query object serves all four statements; each exec replaces the previous result set.
    QSqlQuery query(moduleConnection(db));
    for (const char *sql :
         {"SELECT Theme, Name, Comment, GostTheme FROM Themes ORDER BY Theme",
          "SELECT Mix, Theme, Name, Comment FROM Mixs ORDER BY Mix",
          "SELECT Component, Mix, Name, GostName, MinConc, MaxConc, Enabled, IsGroup "
          "FROM Components ORDER BY Component",
          "SELECT Divide, Mix, CompIndex1, CompIndex2, MinConc, MaxConc, Enabled "
          "FROM Divides ORDER BY Divide"}) {
        // A failing statement returns a one-line marker at once instead of a partial snapshot.
        if (!query.exec(QString::fromLatin1(sql)))
            return {QStringLiteral("query failed")};
        while (query.next()) {
            QStringList fields;
            // The column count is taken from the current statement's record, so the four selects
            // with different column counts share this loop.
            for (int i = 0; i < query.record().count(); ++i)
                fields << query.value(i).toString();
            // The fields of a row become one line, for example "1", "А" and "" become "1|А|".
            rows << fields.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// Collects the Name of each row in ThemeTable order. Tests use it to count type names and to find
// the row of a type by name.
QStringList typeNames(TDBModule &db)
{
    QStringList names;
    // The row count is read again on each pass, through a fresh ThemeTable(db) call each time.
    for (int row = 0; row < ThemeTable(db).recordCount(); ++row)
        names << ThemeTable(db).valueAt(row, QStringLiteral("Name")).toString();
    return names;
}

} // namespace

// Each slot builds its own WindowFixture, so no catalogue state passes from one test to the next.
// Slots with a _data companion run once for each data row.
class TestEditCommands : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test slot, so whatever useTestSettings sets applies to every test.
    void initTestCase() { useTestSettings(); }

    void addTypeProposesNextNumber_data();
    void addTypeProposesNextNumber();
    void refusedTypeNameCreatesNothing();
    void standardTypeTakesANewTypeButNothingElse_data();
    void standardTypeTakesANewTypeButNothingElse();
    void addGradeAndComponentNumbered();
    void nothingToAddTo_data();
    void nothingToAddTo();
    void deleteByPageAsksFirst_data();
    void deleteByPageAsksFirst();
    void deleteComponentNamesItsRatios_data();
    void deleteComponentNamesItsRatios();
    void deleteAllComponents_data();
    void deleteAllComponents();
    void duplicate_data();
    void duplicate();
    void addFromMethod();
    void addFromMethodRefusedRowTakesBackTheRest();
    void synchroWithNoTypeTickedShowsComponents();
    void synchroGivesMethodNames();
    void ratioDialogCreatesOnePerPress();
    void exportWritesOnlyCurrentType();
    void importOfExportedFile();
    void damagedImportChangesNothing_data();
    void damagedImportChangesNothing();
    void aboutBox();
    void aboutBoxSaysWhyTheRevisionIsUnknown();
    void typingOnProtectedCellSaysWhy_data();
    void typingOnProtectedCellSaysWhy();
    void undoAndRedoFromAGrid();
};

void TestEditCommands::addTypeProposesNextNumber_data()
{
    // An empty optional stands for a cancelled input dialog, and a value stands for OK with that
    // text.
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QString>("added");
    QTest::newRow("OK with the proposal")
        << std::optional<QString>(QStringLiteral("Тип №4")) << QStringLiteral("Тип №4");
    QTest::newRow("OK with an edited name")
        << std::optional<QString>(QStringLiteral("Бензины")) << QStringLiteral("Бензины");
    // Cancel still adds a type, named with the proposal the dialog was opened with.
    QTest::newRow("Cancel keeps the proposal")
        << std::optional<QString>() << QStringLiteral("Тип №4");
}

void TestEditCommands::addTypeProposesNextNumber()
{
    QFETCH(std::optional<QString>, answer);
    QFETCH(QString, added);

    // An empty catalogue plus three types makes the proposal the count plus one: 3 + 1 gives "Тип
    // №4".
    WindowFixture f(WindowFixture::Catalogue::Empty);
    for (const char *name : {"А", "Б", "В"})
        f.db->InsertTheme(QString::fromUtf8(name), QString());
    // The three types were inserted directly through db, past the window, so the table is
    // requeried to see them.
    ThemeTable(*f.db).requery();
    f.choosePage(TMainIdentForm::TypePage);

    // The answer is queued before the trigger because the input dialog is asked synchronously
    // inside the action.
    f.dialogs.inputAnswers.enqueue(answer);
    f.form->Actions().AddRecordAction->trigger();

    // The recorded input text joins the prompt, the caption and the proposed name with '|'.
    QCOMPARE(f.dialogs.texts(Kind::Input),
             QStringList{QStringLiteral("Введите название типа|Тип|Тип №4")});
    QCOMPARE(ThemeTable(*f.db).recordCount(), 4);
    // recNo is 1-based, so 4 means the new type, the fourth of four rows, is current.
    QCOMPARE(ThemeTable(*f.db).recNo(), 4);
    QCOMPARE(ThemeTable(*f.db).asString(QStringLiteral("Name")), added);
    // The user-added type gets its GostTheme flag set.
    QVERIFY(ThemeTable(*f.db).asBool(QStringLiteral("GostTheme")));
    // The new type is a user type: its columns are editable at once.
    QVERIFY(!f.form->CurrentTypeIsStandard());
}

void TestEditCommands::refusedTypeNameCreatesNothing()
{
    // The command adds whatever was typed; the catalogue refuses an empty
    // name, and the user sees why, once.
    WindowFixture f;
    // The default fixture catalogue is used, and its five types are checked again at the end.
    f.choosePage(TMainIdentForm::TypePage);
    const QStringList before = catalogueContents(*f.db);
    // An empty name is a real answer here, not a cancel, which would be an empty optional.
    f.dialogs.inputAnswers.enqueue(QString(QLatin1String("")));
    // The expected error is registered before the trigger, so the zero count of pending
    // expectations afterwards shows it was shown.
    f.dialogs.expect(
        Kind::Error,
        QStringLiteral("Невозможно внести значение в базу. Пустое или повторяющееся значение"));
    f.form->Actions().AddRecordAction->trigger();
    QCOMPARE(f.dialogs.pendingExpectations(), 0);
    // Exactly one error is recorded: the refusal is reported once, not once per layer.
    QCOMPARE(f.dialogs.texts(Kind::Error).size(), 1);
    QCOMPARE(catalogueContents(*f.db), before);
    QCOMPARE(ThemeTable(*f.db).recordCount(), 5);
}

void TestEditCommands::standardTypeTakesANewTypeButNothingElse_data()
{
    // Each row names a page, the objectName of a command and the warning it must give on a
    // standard type.
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("warning");
    QTest::newRow("add grade") << int(TMainIdentForm::MixPage) << "AddRecordAction"
                               << addOnlyUserTypes;
    QTest::newRow("add component")
        << int(TMainIdentForm::ComponentPage) << "AddRecordAction" << addOnlyUserTypes;
    QTest::newRow("add ratio") << int(TMainIdentForm::DividesPage) << "AddRecordAction"
                               << addOnlyUserTypes;
    QTest::newRow("add from method")
        << int(TMainIdentForm::ComponentPage) << "AddFromMethodAction" << addOnlyUserTypes;
    // Adds a delete row for every page value from TypePage through DividesPage inclusive.
    for (int page = TMainIdentForm::TypePage; page <= TMainIdentForm::DividesPage; ++page)
        QTest::addRow("delete on page %d", page)
            << page << "DeleteRecordAction" << deleteOnlyUserTypes;
}

void TestEditCommands::standardTypeTakesANewTypeButNothingElse()
{
    QFETCH(int, page);
    QFETCH(QString, command);
    QFETCH(QString, warning);

    WindowFixture f;
    // This row group always works on the standard type, which the next line confirms.
    f.selectType(ExampleNames::lpg);
    QVERIFY(f.form->CurrentTypeIsStandard());
    // Gives the method a component list, so the add-from-method command has something to add. The
    // refusal seen then comes from the type, not from an empty list.
    f.form->MethodCompList = QStringList{QStringLiteral("Метан")};
    f.choosePage(page);
    const QStringList before = catalogueContents(*f.db);

    // The command is looked up by its objectName from the data row; the null check catches a name
    // that matches no action.
    auto *action = f.form->Actions().findChild<QAction *>(command);
    QVERIFY(action);
    // The action is enabled: the standard type is refused with a warning when it runs, not by
    // greying the command out.
    QVERIFY(action->isEnabled());
    f.dialogs.expect(Kind::Warning, warning);
    action->trigger();
    QCOMPARE(f.dialogs.pendingExpectations(), 0);
    // The unchanged snapshot shows the refused command wrote nothing to any of the four tables.
    QCOMPARE(catalogueContents(*f.db), before);

    // On the types page a new type can be added all the same.
    f.choosePage(TMainIdentForm::TypePage);
    // The standard type is chosen again after the page switch, so the add runs with it current.
    f.selectType(ExampleNames::lpg);
    f.dialogs.inputAnswers.enqueue(QStringLiteral("Новый"));
    f.form->Actions().AddRecordAction->trigger();
    // Six types: the five of the example catalogue plus the new one.
    QCOMPARE(count(*f.db, QStringLiteral("Themes")), 6);
    QCOMPARE(ThemeTable(*f.db).asString(QStringLiteral("Name")), QStringLiteral("Новый"));
}

void TestEditCommands::addGradeAndComponentNumbered()
{
    WindowFixture f;
    f.selectType(ExampleNames::diesel);
    // The grade and component commands need a user type; the adds would be refused on a standard
    // one.
    QVERIFY(!f.form->CurrentTypeIsStandard());

    f.choosePage(TMainIdentForm::MixPage);
    // A new grade is named by its position: with 3 grades it becomes "4", and it is the current
    // row.
    const int grades = MixTable(*f.db).recordCount();
    const int theme = ThemeTable(*f.db).asInt(QStringLiteral("Theme"));
    f.form->Actions().AddRecordAction->trigger();
    QCOMPARE(MixTable(*f.db).recordCount(), grades + 1);
    QCOMPARE(MixTable(*f.db).recNo(), grades + 1);
    QCOMPARE(MixTable(*f.db).asString(QStringLiteral("Name")), QString::number(grades + 1));
    // The new grade belongs to the type current when the command ran.
    QCOMPARE(MixTable(*f.db).asInt(QStringLiteral("Theme")), theme);

    // A component of a grade with components: numbered after them.
    MixTable(*f.db).first();
    // ComponentTable holds the current grade's components, so this counts those of the first
    // grade.
    const int components = ComponentTable(*f.db).recordCount();
    QVERIFY(components > 0);
    f.choosePage(TMainIdentForm::ComponentPage);
    f.form->Actions().AddRecordAction->trigger();
    TResultSet &c = ComponentTable(*f.db);
    QCOMPARE(c.recordCount(), components + 1);
    QCOMPARE(c.recNo(), components + 1);
    // Name and GostName both start as the next number; with 7 components the new one is "8" in
    // both.
    QCOMPARE(c.asString(QStringLiteral("Name")), QString::number(components + 1));
    QCOMPARE(c.asString(QStringLiteral("GostName")), QString::number(components + 1));
    // The new component's limits start at zero.
    QCOMPARE(c.asDouble(QStringLiteral("MinConc")), 0.0);
    QCOMPARE(c.asDouble(QStringLiteral("MaxConc")), 0.0);
    QVERIFY(c.asBool(QStringLiteral("Enabled"))); // switched off
    QVERIFY(!c.asBool(QStringLiteral("IsGroup")));
    // The component is tied to the grade that is current in MixTable.
    QCOMPARE(c.asInt(QStringLiteral("Mix")), MixTable(*f.db).asInt(QStringLiteral("Mix")));
}

void TestEditCommands::nothingToAddTo_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("warning");
    // Component and ratio pages give the same warning when the type has no grades.
    QTest::newRow("component") << int(TMainIdentForm::ComponentPage)
                               << QStringLiteral("Список сортов пуст!");
    QTest::newRow("ratio") << int(TMainIdentForm::DividesPage)
                           << QStringLiteral("Список сортов пуст!");
}

void TestEditCommands::nothingToAddTo()
{
    QFETCH(int, page);
    QFETCH(QString, warning);

    WindowFixture f;
    f.choosePage(TMainIdentForm::TypePage);
    // A type added through the command becomes current and starts with no grades, which the next
    // check confirms.
    f.dialogs.inputAnswers.enqueue(QStringLiteral("Пустой"));
    f.form->Actions().AddRecordAction->trigger();
    QVERIFY(MixTable(*f.db).isEmpty());
    const QStringList before = catalogueContents(*f.db);

    f.choosePage(page);
    // The warning is expected before the add on the chosen page, and the snapshot shows nothing
    // was written.
    f.dialogs.expect(Kind::Warning, warning);
    f.form->Actions().AddRecordAction->trigger();
    QCOMPARE(f.dialogs.pendingExpectations(), 0);
    QCOMPARE(catalogueContents(*f.db), before);
}

void TestEditCommands::deleteByPageAsksFirst_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("ok");
    // Keeps each page together with its question and the table whose row count must drop.
    const struct {
        int page;
        const char *question;
        const char *table;
    } pages[] = {
        {TMainIdentForm::TypePage, "Вы уверены, что хотите удалить тип?", "Themes"},
        {TMainIdentForm::MixPage, "Вы уверены, что хотите удалить сорт?", "Mixs"},
        // The first component has a ratio in the example grade, and the one
        // made below uses it too: both go with it.
        {TMainIdentForm::ComponentPage, "Вы уверены, что хотите удалить компонент и 2 соотношения?",
         "Components"},
        {TMainIdentForm::DividesPage, "Вы уверены, что хотите удалить соотношение?", "Divides"},
    };
    // Each page gets two rows, OK and Cancel, giving eight in all.
    for (const auto &p : pages) {
        for (bool ok : {true, false})
            QTest::addRow("%s %s", p.table, ok ? "OK" : "Cancel")
                << p.page << QString::fromUtf8(p.question) << QString::fromLatin1(p.table) << ok;
    }
}

void TestEditCommands::deleteByPageAsksFirst()
{
    QFETCH(int, page);
    QFETCH(QString, question);
    QFETCH(QString, table);
    QFETCH(bool, ok);

    WindowFixture f;
    f.selectType(ExampleNames::diesel);
    // A ratio to delete on the ratios page.
    f.db->CreateCompListQuery(false, 0);
    f.db->InsertEmptyDivide();
    f.choosePage(page);
    // The whole table is counted across all types, so OK must remove exactly one row and Cancel
    // none.
    const int rows = count(*f.db, table);
    QVERIFY(rows > 0);

    f.dialogs.confirmAnswers.enqueue(ok);
    f.form->Actions().DeleteRecordAction->trigger();
    QCOMPARE(f.dialogs.texts(Kind::Confirm), QStringList{question});
    // For example, with 5 rows, OK leaves 4 and Cancel leaves 5.
    QCOMPARE(count(*f.db, table), ok ? rows - 1 : rows);
}

void TestEditCommands::deleteComponentNamesItsRatios_data()
{
    QTest::addColumn<int>("ratios");
    QTest::addColumn<QString>("question");
    // With no ratios the question does not mention ratios at all.
    const QString plain = QStringLiteral("Вы уверены, что хотите удалить компонент?");
    const QString with = QStringLiteral("Вы уверены, что хотите удалить компонент и %1?");
    QTest::newRow("none") << 0 << plain;
    // The counts follow the Russian plural forms: 1 and 21 take one form, 2 another, and 5 and 11
    // a third, though 11 ends in 1.
    QTest::newRow("one") << 1 << with.arg(QStringLiteral("1 соотношение"));
    QTest::newRow("two") << 2 << with.arg(QStringLiteral("2 соотношения"));
    QTest::newRow("five") << 5 << with.arg(QStringLiteral("5 соотношений"));
    QTest::newRow("eleven") << 11 << with.arg(QStringLiteral("11 соотношений"));
    QTest::newRow("twenty-one") << 21 << with.arg(QStringLiteral("21 соотношение"));
}

// Deleting a component takes the ratios that use it: the question says so,
// and after OK they are gone with it.
void TestEditCommands::deleteComponentNamesItsRatios()
{
    QFETCH(int, ratios);
    QFETCH(QString, question);
    WindowFixture f;
    f.selectType(ExampleNames::diesel);
    QVERIFY(ComponentTable(*f.db).recordCount() > 1);
    // The current grade and its first two components, by row 0 and row 1 of ComponentTable.
    const int mix = MixTable(*f.db).asInt(QStringLiteral("Mix"));
    const int first = ComponentTable(*f.db).valueAt(0, QStringLiteral("Component")).toInt();
    const int second = ComponentTable(*f.db).valueAt(1, QStringLiteral("Component")).toInt();
    // The grade's own ratios are cleared first, so only the test's count.
    QSqlQuery clear(moduleConnection(*f.db));
    // The grade's own ratios are removed first, so the question counts only the ratios inserted
    // below.
    QVERIFY(clear.exec(QStringLiteral("DELETE FROM Divides WHERE Mix = %1").arg(mix)));
    // The catalogue-wide ratio count after clearing: once the component and its ratios are
    // deleted, the count must return to this.
    const int before = count(*f.db, QStringLiteral("Divides"));
    for (int i = 0; i < ratios; ++i)
        insertRatio(*f.db, mix, i % 2 ? first : second, i % 2 ? second : first, 0, 1);
    f.choosePage(TMainIdentForm::ComponentPage);
    // Makes the first component current, the one every inserted ratio refers to.
    ComponentTable(*f.db).first();

    f.dialogs.confirmAnswers.enqueue(true);
    f.form->Actions().DeleteRecordAction->trigger();
    QCOMPARE(f.dialogs.texts(Kind::Confirm), QStringList{question});
    QCOMPARE(count(*f.db, QStringLiteral("Divides")), before);
}

void TestEditCommands::deleteAllComponents_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("cleared");
    // A standard type's grade is refused before any question: it could not be
    // filled again, since nothing can be added to a standard type.
    QTest::newRow("standard type") << ExampleNames::lpg << true << false;
    QTest::newRow("user type, OK") << ExampleNames::diesel << true << true;
    QTest::newRow("user type, Cancel") << ExampleNames::diesel << false << false;
}

void TestEditCommands::deleteAllComponents()
{
    QFETCH(QString, type);
    QFETCH(bool, ok);
    QFETCH(bool, cleared);

    WindowFixture f;
    f.selectType(type);
    const bool standard = f.form->CurrentTypeIsStandard();
    QCOMPARE(standard, type == ExampleNames::lpg);
    // The current grade, its component count and the catalogue-wide count are recorded to see
    // which rows the command removed.
    const int mix = MixTable(*f.db).asInt(QStringLiteral("Mix"));
    const int inGrade = ComponentTable(*f.db).recordCount();
    const int all = count(*f.db, QStringLiteral("Components"));
    QVERIFY(inGrade > 0);

    // A standard type expects the warning and no question; a user type answers the confirmation
    // with ok.
    if (standard)
        f.dialogs.expect(Kind::Warning, QStringLiteral("Разрешено удаление только в типах, "
                                                       "добавленных пользователем"));
    else
        f.dialogs.confirmAnswers.enqueue(ok);
    f.form->Actions().DeleteAllCompsAction->trigger();
    QCOMPARE(f.dialogs.pendingExpectations(), 0);
    // On a standard type no confirmation is recorded at all.
    QCOMPARE(f.dialogs.texts(Kind::Confirm),
             standard ? QStringList() : QStringList{QStringLiteral("Удалить все записи?")});
    // The same grade stays current whether or not its components were deleted.
    QCOMPARE(MixTable(*f.db).asInt(QStringLiteral("Mix")), mix);
    QCOMPARE(ComponentTable(*f.db).recordCount(), cleared ? 0 : inGrade);
    // The other grades keep theirs.
    QCOMPARE(count(*f.db, QStringLiteral("Components")), cleared ? all - inGrade : all);
}

void TestEditCommands::duplicate_data()
{
    QTest::addColumn<std::optional<QString>>("answer");
    // An empty copy marks a refused name, where no type is added.
    QTest::addColumn<QString>("copy"); // empty: refused
    QTest::newRow("name unchanged")
        << std::optional<QString>(ExampleNames::diesel) << ExampleNames::diesel;
    // Cancel keeps the proposed name, so a copy named like the source is still made.
    QTest::newRow("Cancel") << std::optional<QString>() << ExampleNames::diesel;
    // Leading and trailing blanks are kept as typed, not trimmed.
    QTest::newRow("new name, blanks kept")
        << std::optional<QString>(QStringLiteral(" Копия ")) << QStringLiteral(" Копия ");
    // A name of blanks only is refused like an empty one.
    QTest::newRow("blank name") << std::optional<QString>(QStringLiteral("   ")) << QString();
    QTest::newRow("empty name") << std::optional<QString>(QString()) << QString();
}

void TestEditCommands::duplicate()
{
    QFETCH(std::optional<QString>, answer);
    QFETCH(QString, copy);

    WindowFixture f;
    f.selectType(ExampleNames::lpg); // a standard type can be duplicated too
    f.selectType(ExampleNames::diesel);
    // The grade count and snapshot are of the type that is current when DoubleAction runs.
    const int grades = MixTable(*f.db).recordCount();
    const QStringList before = catalogueContents(*f.db);

    f.dialogs.inputAnswers.enqueue(answer);
    // The warning is expected only on the rows where the name is refused.
    if (copy.isEmpty())
        f.dialogs.expect(Kind::Warning, QStringLiteral("Имя типа не может быть пустым"));
    f.form->Actions().DoubleAction->trigger();
    // The proposed name is the current type's own name.
    QCOMPARE(f.dialogs.texts(Kind::Input),
             QStringList{QStringLiteral("Введите название типа|Тип|") + ExampleNames::diesel});

    if (copy.isEmpty()) {
        QCOMPARE(f.dialogs.pendingExpectations(), 0);
        QCOMPARE(catalogueContents(*f.db), before);
        return;
    }
    // The copy is a sixth type and becomes current at row 6.
    QCOMPARE(count(*f.db, QStringLiteral("Themes")), 6);
    QCOMPARE(ThemeTable(*f.db).recNo(), 6);
    QCOMPARE(ThemeTable(*f.db).asString(QStringLiteral("Name")), copy);
    // The copy has as many grades as its source, seen through MixTable of the now-current copy.
    QCOMPARE(MixTable(*f.db).recordCount(), grades);
    // The name appears twice only when the copy kept the source name.
    QCOMPARE(typeNames(*f.db).count(ExampleNames::diesel), copy == ExampleNames::diesel ? 2 : 1);
}

void TestEditCommands::addFromMethod()
{
    WindowFixture f;
    f.selectType(ExampleNames::diesel);
    f.choosePage(TMainIdentForm::ComponentPage);
    const int before = ComponentTable(*f.db).recordCount();
    // Two components and one group, so a confirmed add makes 3 rows.
    f.form->MethodCompList = QStringList{QStringLiteral("Метан"), QStringLiteral("Этан")};
    f.form->MethodGroupList = QStringList{QStringLiteral("Сумма C3")};
    // Called after the lists change, so the action's enabled state reflects them.
    f.form->UpdateAddFromMethodAction();
    QAction *action = f.form->Actions().AddFromMethodAction;
    QVERIFY(action->isEnabled());

    // "Cancel" adds nothing.
    f.dialogs.confirmAnswers.enqueue(false);
    action->trigger();
    QCOMPARE(ComponentTable(*f.db).recordCount(), before);

    f.dialogs.confirmAnswers.enqueue(true);
    action->trigger();
    // Each trigger asks once, so two triggers record the same question twice.
    QCOMPARE(f.dialogs.texts(Kind::Confirm),
             QStringList(2, QStringLiteral("Добавить компоненты из метода?")));
    TResultSet &c = ComponentTable(*f.db);
    // New rows are appended in order, components first and then groups. With before = 5, "Метан"
    // is at row 5, "Этан" at 6 and "Сумма C3" at 7.
    QCOMPARE(c.recordCount(), before + 3);
    const int name = c.fieldIndex(QStringLiteral("Name"));
    const int group = c.fieldIndex(QStringLiteral("IsGroup"));
    QCOMPARE(c.valueAt(before, name).toString(), QStringLiteral("Метан"));
    QVERIFY(!c.valueAt(before, group).toBool());
    QCOMPARE(c.valueAt(before + 2, name).toString(), QStringLiteral("Сумма C3"));
    QVERIFY(c.valueAt(before + 2, group).toBool());
}

void TestEditCommands::addFromMethodRefusedRowTakesBackTheRest()
{
    WindowFixture f;
    f.selectType(ExampleNames::diesel);
    f.choosePage(TMainIdentForm::ComponentPage);
    const QStringList before = catalogueContents(*f.db);
    // The catalogue refuses the group's empty name: the components added
    // before it go too.
    f.form->MethodCompList = QStringList{QStringLiteral("Метан"), QStringLiteral("Этан")};
    // An empty group name is refused by the catalogue after both components were already added.
    f.form->MethodGroupList = QStringList{QStringLiteral("")};
    f.form->UpdateAddFromMethodAction();

    f.dialogs.confirmAnswers.enqueue(true);
    // An Error expectation with no text is met by any error message.
    f.dialogs.expect(Kind::Error);
    f.form->Actions().AddFromMethodAction->trigger();
    QCOMPARE(f.dialogs.pendingExpectations(), 0);
    QCOMPARE(f.dialogs.texts(Kind::Error).size(), 1);
    QCOMPARE(catalogueContents(*f.db), before);
    // The grid's table must hold as many rows as the database keeps for the current grade, so no
    // rolled-back rows stay on show.
    QCOMPARE(ComponentTable(*f.db).recordCount(),
             count(*f.db, QStringLiteral("Components WHERE Mix=")
                              + QString::number(MixTable(*f.db).asInt(QStringLiteral("Mix")))));
}

void TestEditCommands::synchroWithNoTypeTickedShowsComponents()
{
    WindowFixture f;
    f.selectType(ExampleNames::diesel);
    f.choosePage(TMainIdentForm::MixPage);
    const QStringList before = catalogueContents(*f.db);

    // The callback is set before the trigger because the dialog is modal and blocks inside the
    // action.
    whenShown<TThemeListForm>([](TThemeListForm *dialog) {
        QTableWidget *grid = dialog->ThemeGrid();
        // Column 1 holds each type's tick; every row is unticked before synchronising.
        for (int row = 0; row < grid->rowCount(); ++row)
            grid->item(row, 1)->setCheckState(Qt::Unchecked);
        dialog->SynchroButton()->click();
    });
    f.form->Actions().SynchroAction->trigger();

    // With no type ticked, synchronising changes no data but leaves the catalogue in ReplaceMode
    // and switches to the components page.
    QVERIFY(f.db->ReplaceMode());
    QCOMPARE(f.form->MainPageControl()->currentIndex(), int(TMainIdentForm::ComponentPage));
    QCOMPARE(catalogueContents(*f.db), before);
}

void TestEditCommands::synchroGivesMethodNames()
{
    WindowFixture f;
    f.selectType(ExampleNames::diesel);
    // The current component's GostName and its method name, taken before the copy is made.
    const QString gostName = ComponentTable(*f.db).asString(QStringLiteral("GostName"));
    const QString methodName = ComponentTable(*f.db).asString(QStringLiteral("Name"));
    // A copy of the type whose component has another method name.
    f.db->CopyCurrentPosition(QStringLiteral("Копия"));
    // Renames, in the copy's grades only, the component with that GostName, so the copy now
    // disagrees with the source.
    SqlStatement::execute(moduleConnection(*f.db),
                          QStringLiteral("UPDATE Components SET Name='старое' WHERE Mix IN "
                                         "(SELECT Mix FROM Mixs m JOIN Themes t ON m.Theme=t.Theme "
                                         "WHERE t.Name='Копия') AND GostName=:G"),
                          {{QStringLiteral("G"), gostName}});
    // The source type is chosen again, so it is current when synchronising.
    f.selectType(ExampleNames::diesel);
    // The copy's row in ThemeTable order is used as its row in the dialog's grid.
    const int copyRow = typeNames(*f.db).indexOf(QStringLiteral("Копия"));

    // "Отмена" changes nothing and leaves the page alone.
    const QStringList before = catalogueContents(*f.db);
    whenShown<TThemeListForm>([](TThemeListForm *dialog) { dialog->CancelButton()->click(); });
    f.form->Actions().SynchroAction->trigger();
    QCOMPARE(catalogueContents(*f.db), before);
    // After Cancel the current page is still MixPage.
    QCOMPARE(f.form->MainPageControl()->currentIndex(), int(TMainIdentForm::MixPage));

    // copyRow is captured by value because the callback runs later, inside the trigger.
    whenShown<TThemeListForm>([copyRow](TThemeListForm *dialog) {
        dialog->ThemeGrid()->item(copyRow, 1)->setCheckState(Qt::Checked);
        dialog->SynchroButton()->click();
    });
    f.form->Actions().SynchroAction->trigger();
    // After the synchronisation no component keeps the name set in the copy.
    QCOMPARE(count(*f.db, QStringLiteral("Components WHERE Name='старое'")), 0);
    QSqlQuery query(moduleConnection(*f.db));
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM Components WHERE GostName=? AND Name=?"));
    query.addBindValue(gostName);
    query.addBindValue(methodName);
    QVERIFY(query.exec() && query.next());
    // At least two rows, the source's and the copy's, now pair this GostName with the method name.
    QVERIFY(query.value(0).toInt() >= 2);
}

void TestEditCommands::ratioDialogCreatesOnePerPress()
{
    WindowFixture f;
    f.selectType(ExampleNames::diesel);
    f.choosePage(TMainIdentForm::DividesPage);
    const int before = DivideTable(*f.db).recordCount();
    // The ratio dialog needs at least two components for a divisor other than the dividend.
    QVERIFY(ComponentTable(*f.db).recordCount() > 1);

    whenShown<TCompDivideForm>([](TCompDivideForm *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Создать соотношение концентраций"));
        // Both lists start on the first component: a ratio of it to itself is
        // refused until another divisor is chosen.
        QVERIFY(!dialog->CreateButton()->isEnabled());
        // Row 1 of the divisor grid is the second component, which enables Create.
        dialog->DivisorGrid()->setCurrentCell(1, 0);
        QVERIFY(dialog->CreateButton()->isEnabled());
        // Three presses make three ratios; the dialog stays open between them.
        for (int press = 0; press < 3; ++press)
            dialog->CreateButton()->click();
        // Exit closes the modal dialog, and the trigger returns.
        dialog->ExitButton()->click();
    });
    f.form->Actions().AddRecordAction->trigger();
    QCOMPARE(DivideTable(*f.db).recordCount(), before + 3);
    // After the dialog, CompListQuery1 has as many rows as the grade has components.
    QCOMPARE(f.db->CompListQuery1().recordCount(), ComponentTable(*f.db).recordCount());
}

void TestEditCommands::exportWritesOnlyCurrentType()
{
    WindowFixture f;
    f.selectType(ExampleNames::diesel);
    const int grades = MixTable(*f.db).recordCount();
    // The path has no extension; the file is then read back with ".xml" appended.
    const QString file = f.dir.filePath(QStringLiteral("diesel"));
    // A name typed without an extension gets ".xml".
    f.dialogs.fileAnswers.enqueue(file);
    f.form->Actions().ExportAction->trigger();
    QCOMPARE(f.dialogs.texts(Kind::SaveFile), QStringList{QStringLiteral("Экспорт типа")});

    // Reading the written file back gives one type, the current one, with all of its grades.
    const QList<ExchangeTheme> themes = ExchangeXml::readFile(file + QStringLiteral(".xml"));
    QCOMPARE(themes.size(), 1);
    QCOMPARE(themes.first().name, ExampleNames::diesel);
    QCOMPARE(themes.first().mixes.size(), grades);

    // A cancelled dialog writes nothing.
    f.dialogs.fileAnswers.enqueue(QString());
    f.form->Actions().ExportAction->trigger();
}

void TestEditCommands::importOfExportedFile()
{
    WindowFixture f;
    f.selectType(ExampleNames::diesel);
    const int grades = MixTable(*f.db).recordCount();
    const QString file = f.dir.filePath(QStringLiteral("diesel.xml"));
    f.dialogs.fileAnswers.enqueue(file);
    f.form->Actions().ExportAction->trigger();
    // The catalogue-wide component count after export and before import, to see the import add
    // components.
    const int components = count(*f.db, QStringLiteral("Components"));

    f.dialogs.fileAnswers.enqueue(file);
    f.form->Actions().ImportAction->trigger();
    QCOMPARE(f.dialogs.texts(Kind::OpenFile), QStringList{QStringLiteral("Импорт типа")});
    // The import adds a sixth type with the same name and makes it current.
    QCOMPARE(ThemeTable(*f.db).recordCount(), 6);
    QCOMPARE(ThemeTable(*f.db).recNo(), 6);
    QCOMPARE(ThemeTable(*f.db).asString(QStringLiteral("Name")), ExampleNames::diesel);
    QVERIFY(ThemeTable(*f.db).asBool(QStringLiteral("GostTheme")));
    QCOMPARE(MixTable(*f.db).recordCount(), grades);
    // The import adds components to the catalogue rather than reusing the existing ones.
    QVERIFY(count(*f.db, QStringLiteral("Components")) > components);
}

void TestEditCommands::damagedImportChangesNothing_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("where"); // expected in the message besides the file's name
    // The expected message fragment is checked besides the file name and the line and column
    // parts.
    QTest::newRow("cut short") << "cut"
                               << "столбец";
    QTest::newRow("broken markup") << "markup"
                                   << "столбец";
    QTest::newRow("not a number") << "number"
                                  << "не является числом";
}

void TestEditCommands::damagedImportChangesNothing()
{
    QFETCH(QString, damage);
    QFETCH(QString, where);

    WindowFixture f;
    f.selectType(ExampleNames::diesel);
    const QString file = f.dir.filePath(QStringLiteral("damaged.xml"));
    f.dialogs.fileAnswers.enqueue(file);
    // A valid export of the current type is written first and then damaged in place.
    f.form->Actions().ExportAction->trigger();

    QFile xml(file);
    QVERIFY(xml.open(QIODevice::ReadOnly));
    QByteArray text = xml.readAll();
    xml.close();
    if (damage == QLatin1String("cut"))
        text.truncate(text.size() * 2 / 3);
    else if (damage == QLatin1String("markup"))
        text.replace("</Mix>", "</Mi>");
    else
        text.replace("<MaxConc>", "<MaxConc>x");
    // The damaged text replaces the file's whole content.
    QVERIFY(xml.open(QIODevice::WriteOnly | QIODevice::Truncate));
    xml.write(text);
    xml.close();

    f.selectType(ExampleNames::diesel);
    const QStringList before = catalogueContents(*f.db);
    f.dialogs.fileAnswers.enqueue(file);
    f.dialogs.expect(Kind::Error);
    f.form->Actions().ImportAction->trigger();
    QCOMPARE(f.dialogs.pendingExpectations(), 0);
    // value(0) gives an empty string when no error was recorded, so the checks below fail instead
    // of reading past the list.
    const QString message = f.dialogs.texts(Kind::Error).value(0);
    QVERIFY2(message.contains(QStringLiteral("damaged.xml")), qPrintable(message));
    QVERIFY2(message.contains(where), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral(", строка ")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral(", столбец ")), qPrintable(message));
    QCOMPARE(catalogueContents(*f.db), before);
    // Still five types: no partial type is left by the failed import.
    QCOMPARE(ThemeTable(*f.db).recordCount(), 5);
}

void TestEditCommands::aboutBox()
{
    WindowFixture f;
    QString title;
    QString catalogue;
    // Captured by reference, which holds because the callback runs inside the trigger, while these
    // locals still exist.
    whenShown<TFAbout>([&title, &catalogue](TFAbout *about) {
        title = about->windowTitle();
        // A hidden label gives an empty string, which then fails the comparison.
        catalogue =
            about->CatalogueLabel()->isVisible() ? about->CatalogueLabel()->text() : QString();
        about->CloseButton()->click();
    });
    f.form->Actions().AboutAction->trigger();
    QCOMPARE(title, QStringLiteral("О программе..."));
    // The catalogue in full and the revision the window shows.
    const std::optional<qint64> revision = CatalogueRevision::read(moduleConnection(*f.db));
    QVERIFY(revision);
    QCOMPARE(catalogue, QStringLiteral("Каталог: %1, ревизия %2")
                            .arg(QDir::toNativeSeparators(f.db->databasePath()))
                            .arg(*revision));
}

void TestEditCommands::aboutBoxSaysWhyTheRevisionIsUnknown()
{
    // A catalogue damaged where the window's first lists do not reach: it
    // opens, but its content cannot be read whole for the fingerprint. The
    // about box says the revision is unknown and, below, why, with SQLite's
    // own reason.
    QTemporaryDir dir;
    // A fresh example catalogue in a temporary directory, so the damage touches no other test's
    // file.
    const QString path = dir.filePath(QStringLiteral("velmarbase2.db"));
    ExampleCatalogue::create(path);
    {
        // A last type whose many components fill the table's last pages.
        CatalogueStore store(path, 5000);
        const int type = store.addType(QStringLiteral("Ясный тип"));
        const int grade = store.addGrade(type, QStringLiteral("Сорт"));
        QStringList names;
        // Four hundred long names, numbered 0 to 399.
        for (int n = 0; n < 400; ++n)
            names << QStringLiteral("Компонент с длинным названием номер %1").arg(n);
        // No groups are added, only the components.
        store.addComponentsFromMethod(grade, names, {});
    }
    CatalogueDamage::overwriteLastLeaf(path, QStringLiteral("Components"));
    // Services are built directly on the damaged file, without a main window.
    ScriptedDialogs dialogs;
    ProgramServices services(path, dialogs);
    TFAbout about;
    about.ShowCatalogue(services.controllers().catalogue);
    QCOMPARE(about.CatalogueLabel()->text(),
             QStringLiteral("Каталог: %1, ревизия неизвестна").arg(QDir::toNativeSeparators(path)));
    // isHidden, not isVisible, because the about box is never shown and isVisible would be false
    // for every child.
    QVERIFY(!about.FingerprintLabel()->isHidden());
    QString reason;
    try {
        // Expected to throw. Without the throw the reason stays empty and the check below fails.
        services.controllers().catalogue.identity();
    } catch (const CatalogueError &e) {
        reason = e.fullText();
        QVERIFY(!e.detail().isEmpty());
    }
    QVERIFY(!reason.isEmpty());
    // The label shows the same full text the exception gives.
    QCOMPARE(about.FingerprintLabel()->text(), reason);
}

void TestEditCommands::typingOnProtectedCellSaysWhy_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("status");
    // The status text for a standard type's cells, shared by the first two rows.
    const QString standard = QStringLiteral(
        "Стандартный тип изменять нельзя: сделайте копию командой «Дублировать тип»");
    // Letters that begin another grade's name: an item view's keyboard search
    // would make that grade current.
    QTest::newRow("grade name of a standard type")
        << int(TMainIdentForm::MixPage) << QStringLiteral("Name") << QStringLiteral("С")
        << standard;
    QTest::newRow("limit of a standard type")
        << int(TMainIdentForm::ComponentPage) << QStringLiteral("MinConc") << QStringLiteral("5")
        << standard;
    // GostTheme cannot be typed into on any type, so its own message is expected.
    QTest::newRow("column no type may change")
        << int(TMainIdentForm::TypePage) << QStringLiteral("GostTheme") << QStringLiteral("д")
        << QStringLiteral("Столбец «Польз.» не редактируется");
}

// Text typed on a cell that cannot be edited changes nothing, moves no row,
// and the status bar says why.
void TestEditCommands::typingOnProtectedCellSaysWhy()
{
    QFETCH(int, page);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, status);
    WindowFixture f;
    // The standard type makes the grade and limit cells protected.
    f.selectType(ExampleNames::lpg);
    // The window is made active so that focus given to the grid takes effect.
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    f.choosePage(page);
    // The component page's grid also serves any other page value passed.
    CatalogueGrid *grid = page == TMainIdentForm::TypePage  ? f.form->ThemeDBGrid()
                          : page == TMainIdentForm::MixPage ? f.form->MixDBGrid()
                                                            : f.form->CompGrid();
    CatalogueGridModel &model = WindowFixture::model(grid);
    grid->setFocus();
    // Starts on row 0 in the data row's column, so a moved row would show as a row other than 0.
    grid->setCurrentIndex(model.index(0, model.columnOf(field)));
    const QStringList before = catalogueContents(*f.db);
    // The current type and grade are recorded to show a keyboard search moved neither.
    const int type = ThemeTable(*f.db).recNo();
    const int grade = MixTable(*f.db).recNo();

    // Typed as a keyboard sends it (QTest's key clicks know ASCII only).
    for (const QChar c : typed) {
        // The key code is the upper-case letter, as a keyboard sends it, while the text carries
        // the typed letter: "д" is sent with the key of "Д" and the text "д".
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        // sendEvent delivers at once, so the checks below see the result of every key.
        QApplication::sendEvent(grid, &press);
        QApplication::sendEvent(grid, &release);
    }

    QCOMPARE(f.form->StatusText(), status);
    QCOMPARE(ThemeTable(*f.db).recNo(), type);
    QCOMPARE(MixTable(*f.db).recNo(), grade);
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(catalogueContents(*f.db), before);
}

void TestEditCommands::undoAndRedoFromAGrid()
{
    WindowFixture f;
    f.selectType(ExampleNames::diesel);
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    f.choosePage(TMainIdentForm::ComponentPage);
    MainActions &a = f.form->Actions();
    // A fresh window has nothing to undo.
    QVERIFY(!a.UndoAction->isEnabled());
    CatalogueGrid *grid = f.form->CompGrid();
    CatalogueGridModel &model = WindowFixture::model(grid);
    // Row 0, MaxConc column: the value, the component name and the snapshot are taken before the
    // edit.
    const QModelIndex cell = model.index(0, model.columnOf(QStringLiteral("MaxConc")));
    const QString component = ComponentTable(*f.db).asString(QStringLiteral("Name"));
    const QString was = model.data(cell).toString();
    const QStringList before = catalogueContents(*f.db);

    // A limit typed into the grid and stored by leaving the row.
    grid->setFocus();
    grid->setCurrentIndex(cell);
    // The limit is written with a decimal comma, and the undo text quotes it the same way.
    QVERIFY(model.setData(cell, QStringLiteral("97,5")));
    // Moving to row 1 stores the edit; the snapshot taken next shows the catalogue changed.
    grid->setCurrentIndex(model.index(1, cell.column()));
    const QStringList edited = catalogueContents(*f.db);
    QVERIFY(edited != before);
    // '&' mnemonic markers are removed before comparing. The text names the column, the component,
    // the old value and the new one.
    QCOMPARE(QString(a.UndoAction->text()).remove(QLatin1Char('&')),
             QStringLiteral("Отменить: Максимал. %1 %2 → 97,5").arg(component, was));
    QVERIFY(a.UndoAction->isEnabled());

    // The keys pressed on the grid reach the commands.
    QTest::keyClick(grid, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(catalogueContents(*f.db), before);
    QCOMPARE(model.data(cell).toString(), was);
    // After the only step is undone, Undo is disabled again and Redo names the value.
    QVERIFY(!a.UndoAction->isEnabled());
    QVERIFY(a.RedoAction->text().contains(QStringLiteral("97,5")));
    QTest::keyClick(grid, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(catalogueContents(*f.db), edited);
    QCOMPARE(model.data(cell).toString(), QStringLiteral("97,5"));
    // No error dialog was raised by the edit, the undo or the redo.
    QCOMPARE(f.dialogs.texts(Kind::Error), QStringList());
}

// Creates the application object, runs every slot, and exits with the count of failures. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestEditCommands)
#include "test_editcommands.moc"
