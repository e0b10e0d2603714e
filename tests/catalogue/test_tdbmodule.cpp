// The database module on real catalogues, each case once on a file and once on
// a PostgreSQL server: the selection chain, inserting and deleting, adding
// names from a method, name synchronisation, positions and the module-wide
// helpers.
#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "locatedcatalogue.h"
#include "moduletables.h"
#include "refusededits.h"
#include "scripteddialogs.h"
#include "sqlstatement.h"
#include "storeconnection.h"
#include "tdbmodule.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace {

// Exact message expected when the database refuses an empty required value or a repeated unique
// one; checks compare the whole dialog text with it.
const QString postErrorText =
    QStringLiteral("Невозможно внести значение в базу. Пустое или повторяющееся значение");
// Start of the message for every other refusal; the checks expect it followed by a newline and
// then the database's own reason.
const QString notStoredText = QStringLiteral("Невозможно внести значение в базу.");

// Keys of the fixture, as the catalogue assigns them.
enum { Petrol = 1, Diesel = 2, NoGrades = 3 };
// Grade keys in the order buildFixture inserts the grades: АИ-92 and АИ-95 under Petrol, then
// Летнее under Diesel.
enum { Ai92 = 1, Ai95 = 2, Summer = 3 };
// Component keys in insertion order: Бензол 1 and Толуол 2 under АИ-92, Ксилол 3 under АИ-95, and
// 4 for the Diesel grade's component named tol.
enum { Benzene = 1, Toluene = 2, Xylene = 3, DieselToluene = 4 };

} // namespace

// Each slot runs once per global data row from initTestCase_data, so every case is checked against
// a catalogue file and against a server, each time on a freshly built fixture.
class TestTDBModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void init();
    void cleanup();

    void chainAfterOpen();
    void borrowedStoreOutlivesTheModule();
    void chainFollowsMoves();
    void chainUnderEmptyParent();
    void hooksRunOnlyWhileAllowed();
    void insertThemeAndMix();
    void insertComponent();
    void insertDivide();
    void insertDivideWithoutChosenComponents();
    void deleteCurrentRow_data();
    void deleteCurrentRow();
    void deleteOnEmptyTablesDoesNothing();
    void clearComponents();
    void createCompListQuery();
    void addCompsFromMethod_data();
    void addCompsFromMethod();
    void addCompsFromMethodStopsAtRejectedRow();
    void addCompsFromMethodAfterRejectedPendingEdit();
    void fillThemeMemoryList();
    void replaceComponents_data();
    void replaceComponents();
    void restoreMixPos();
    void postErrorRestoresTheRow();
    void postErrorTexts_data();
    void postErrorTexts();
    void chainMovesStorePendingEdits();
    void refusedEditOnChainMoveIsReportedOnce();
    void checkBrowseModeAll();
    void disableControlsNests();

private:
    // Fills the empty catalogue through the module's insert calls and leaves m_db open on the
    // result.
    void buildFixture();
    // Runs one query on the module's connection and returns the first column of the first row.
    QVariant scalar(const QString &sql);
    QStringList column(const TResultSet &set, const QString &field);
    // Names of one grade's components as stored, read past the module's own result sets.
    QStringList componentNames(int mix);

    // Owns the catalogue for the current location; it is replaced in every init and dropped in
    // cleanup.
    std::unique_ptr<LocatedCatalogue> m_catalogue;
    // Records each dialog the module shows and takes expectations of the next ones; cleared around
    // the fixture so only a test's own dialogs are counted.
    ScriptedDialogs m_dialogs;
    // Module under test, opened on the finished fixture.
    std::unique_ptr<TDBModule> m_db;
};

// Petrol: grades АИ-92 (Бензол, Толуол, ratio Бензол/Толуол) and АИ-95 (Ксилол);
// Diesel: grade Летнее (ТОЛУОЛ); a third type without grades. Made through the
// module's own insert operations, then opened afresh.
void TestTDBModule::buildFixture()
{
    {
        // Scoped module that only builds the data; it is destroyed at the end of the block, so the
        // module the tests use starts from a freshly opened catalogue.
        TDBModule db(m_catalogue->path());
        // Hands the module's refused-edit reports to the scripted dialogs, so any refusal while
        // building shows up in m_dialogs instead of going unseen.
        showRefusedEdits(db, m_dialogs);
        // InsertTheme returns the new key; comparing with the enum pins the keys the rest of the
        // file relies on.
        QCOMPARE(db.InsertTheme(QStringLiteral("Бензины"), QStringLiteral("АИ")), int(Petrol));
        QCOMPARE(db.InsertTheme(QStringLiteral("Дизели"), QString()), int(Diesel));
        QCOMPARE(db.InsertTheme(QStringLiteral("Пустой"), QString()), int(NoGrades));
        QCOMPARE(db.InsertMix(QStringLiteral("АИ-92"), QString(), Petrol), int(Ai92));
        QCOMPARE(db.InsertMix(QStringLiteral("АИ-95"), QString(), Petrol), int(Ai95));
        QCOMPARE(db.InsertMix(QStringLiteral("Летнее"), QString(), Diesel), int(Summer));
        // Arguments as insertComponent checks them: grade, MinConc, MaxConc, Name, GostName,
        // Enabled, IsGroup.
        db.InsertComponent(Ai92, 1, 2, QStringLiteral("Бензол"), QStringLiteral("бензол"), false,
                           false);
        db.InsertComponent(Ai92, 3, 4, QStringLiteral("Толуол"), QStringLiteral("толуол"), false,
                           false);
        db.InsertComponent(Ai95, 0, 5, QStringLiteral("Ксилол"), QStringLiteral("ксилол"), true,
                           false);
        // Standard name in upper case while Толуол's is lower case; replaceComponents relies on
        // this to show that matching ignores Cyrillic letter case.
        db.InsertComponent(Summer, 0, 1, QStringLiteral("tol"), QStringLiteral("ТОЛУОЛ"), false,
                           false);
        // With true, both component lists read the given grade АИ-92, whose components are Бензол
        // then Толуол.
        db.CreateCompListQuery(true, Ai92);
        // Moves the second list to Толуол; the ratio takes its dividend and divisor from the two
        // lists' current rows, which makes Бензол/Толуол as chainAfterOpen expects.
        ModuleTablesForTests::compList2(db).next();
        // MinConc 0.5 is read back in chainAfterOpen; this is the only ratio, so Divides holds one
        // row in every later count.
        db.InsertDivide(Ai92, 0.5, 2, false);
    }
    // The chain opens on the first type and its first grade, so the tests start on Бензины, АИ-92,
    // Бензол.
    m_db = std::make_unique<TDBModule>(m_catalogue->path());
    showRefusedEdits(*m_db, m_dialogs);
}

void TestTDBModule::initTestCase_data()
{
    // Adds the global location rows that init fetches as "location".
    LocatedCatalogue::addLocations();
}

void TestTDBModule::init()
{
    QFETCH_GLOBAL(QString, location);
    // A location that cannot be used here, such as a server that does not answer, skips the case
    // with the given reason instead of failing it.
    if (const QString reason = LocatedCatalogue::unavailable(location); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    // A new catalogue for every case, so no test sees another's changes.
    m_catalogue = std::make_unique<LocatedCatalogue>(location);
    m_dialogs.clear();
    buildFixture();
    // Cleared again so messages shown while building the fixture are not counted by the tests.
    m_dialogs.clear();
}

void TestTDBModule::cleanup()
{
    // The module goes first, while the catalogue it was opened on still exists.
    m_db.reset();
    m_catalogue.reset();
}

QVariant TestTDBModule::scalar(const QString &sql)
{
    // The few functions the checks use, in the server's words (the rows are
    // only ever deleted here, so both list them in the order they were added).
    QString text = sql;
    if (m_catalogue->isServer()) {
        text.replace(QStringLiteral("group_concat(Name)"), QStringLiteral("string_agg(Name, ',')"));
        text.replace(QStringLiteral("typeof("), QStringLiteral("pg_typeof("));
    }
    QSqlQuery query = SqlStatement::execute(moduleConnection(*m_db), text, {});
    // With no row the result is an invalid QVariant, which converts to 0 or an empty string in the
    // checks.
    return query.next() ? query.value(0) : QVariant();
}

QStringList TestTDBModule::column(const TResultSet &set, const QString &field)
{
    QStringList values;
    // Reads every row by index, in the order the result set holds them.
    for (int row = 0; row < set.recordCount(); ++row)
        values << set.valueAt(row, field).toString();
    return values;
}

QStringList TestTDBModule::componentNames(int mix)
{
    QStringList names;
    // Ordered by key, so the names come back in insertion order whatever order the module's tables
    // use.
    QSqlQuery query = SqlStatement::execute(
        moduleConnection(*m_db),
        QStringLiteral("SELECT Name FROM Components WHERE Mix=:Mix ORDER BY Component"),
        {{QStringLiteral("Mix"), mix}});
    while (query.next())
        names << query.value(0).toString();
    return names;
}

void TestTDBModule::chainAfterOpen()
{
    // Three types, with the first, Бензины, current after opening.
    QCOMPARE(ThemeTable(*m_db).recordCount(), 3);
    QCOMPARE(ThemeTable(*m_db).asInt(QStringLiteral("Theme")), int(Petrol));
    // Only the grades of the current type are loaded.
    QCOMPARE(column(MixTable(*m_db), QStringLiteral("Name")), (QStringList{"АИ-92", "АИ-95"}));
    QCOMPARE(MixTable(*m_db).asInt(QStringLiteral("Mix")), int(Ai92));
    QCOMPARE(column(ComponentTable(*m_db), QStringLiteral("Name")),
             (QStringList{"Бензол", "Толуол"}));
    // The ratio of АИ-92, with both component names resolved from their keys.
    QCOMPARE(DivideTable(*m_db).recordCount(), 1);
    QCOMPARE(DivideTable(*m_db).asString(QStringLiteral("Name1")), QStringLiteral("Бензол"));
    QCOMPARE(DivideTable(*m_db).asString(QStringLiteral("Name2")), QStringLiteral("Толуол"));
    QCOMPARE(DivideTable(*m_db).asDouble(QStringLiteral("MinConc")), 0.5);
    QVERIFY(m_db->ThemeIndexQuery().isActive());
    // The first cell of each index query is 3 for this fixture, which has three types and three
    // grades keyed 1 to 3.
    QCOMPARE(m_db->ThemeIndexQuery().valueAt(0, 0).toInt(), 3);
    QCOMPARE(m_db->MixIndexQuery().valueAt(0, 0).toInt(), 3);
}

void TestTDBModule::chainFollowsMoves()
{
    // Moving to АИ-95 re-reads the components and ratios of that grade; it has no ratio.
    MixTable(*m_db).next();
    QCOMPARE(column(ComponentTable(*m_db), QStringLiteral("Name")), QStringList{"Ксилол"});
    QVERIFY(DivideTable(*m_db).isEmpty());

    // The search ignores letter case, so ДИЗЕЛИ finds Дизели, and the whole chain below follows.
    ThemeTable(*m_db).locate(QStringLiteral("Name"), QStringLiteral("ДИЗЕЛИ"), Qt::CaseInsensitive);
    QCOMPARE(column(MixTable(*m_db), QStringLiteral("Name")), QStringList{"Летнее"});
    QCOMPARE(column(ComponentTable(*m_db), QStringLiteral("Name")), QStringList{"tol"});

    // Back on the first type the grade list is re-read and starts again at its first row, АИ-92
    // with two components; recNo counts from 1.
    ThemeTable(*m_db).first();
    QCOMPARE(MixTable(*m_db).recNo(), 1);
    QCOMPARE(ComponentTable(*m_db).recordCount(), 2);
}

void TestTDBModule::chainUnderEmptyParent()
{
    // The third type has no grades.
    ThemeTable(*m_db).last();
    QCOMPARE(ThemeTable(*m_db).asInt(QStringLiteral("Theme")), int(NoGrades));
    QVERIFY(MixTable(*m_db).isEmpty());
    // The grade query still carries the current type's key although it returned no rows.
    QCOMPARE(MixTable(*m_db).param(QStringLiteral("Theme")).toInt(), int(NoGrades));
    QVERIFY(ComponentTable(*m_db).isEmpty());
    QVERIFY(DivideTable(*m_db).isEmpty());
    // With no current grade the component and ratio queries are run for key -1, which matches no
    // row.
    QCOMPARE(ComponentTable(*m_db).param(QStringLiteral("Mix")).toInt(), -1);
    QCOMPARE(DivideTable(*m_db).param(QStringLiteral("Mix")).toInt(), -1);
}

// Both signals are wired before anything is allowed, to show that moves alone emit nothing.
void TestTDBModule::hooksRunOnlyWhileAllowed()
{
    int readOnlyCalls = 0;
    QStringList componentsSeen;
    connect(m_db.get(), &TDBModule::typeScrolled, this, [&] { ++readOnlyCalls; });
    // The lambda reads the component table while the signal is emitted, so it records what the
    // chain has loaded by then.
    connect(m_db.get(), &TDBModule::gradeScrolled, this, [&] {
        componentsSeen << column(ComponentTable(*m_db), QStringLiteral("Name")).join(',');
    });

    ThemeTable(*m_db).next();
    MixTable(*m_db).first();
    // Neither move emitted anything while both flags were still off.
    QCOMPARE(readOnlyCalls, 0);
    QVERIFY(componentsSeen.isEmpty());

    m_db->SetAllowReadOnlyManage(true);
    m_db->SetAllowScrollEvent(true);
    // One type move emits typeScrolled exactly once.
    ThemeTable(*m_db).first();
    QCOMPARE(readOnlyCalls, 1);
    // The type move also changed the grade, so anything recorded by it is dropped before the grade
    // move under test.
    componentsSeen.clear();
    MixTable(*m_db).next();
    // The hook sees the components of the grade that just became current.
    QCOMPARE(componentsSeen, QStringList{"Ксилол"});
}

void TestTDBModule::insertThemeAndMix()
{
    // The fixture has three types, so the new one gets key 4.
    const int theme = m_db->InsertTheme(QStringLiteral("Новый"), QString());
    QCOMPARE(theme, 4);
    // InsertTheme writes to the catalogue but leaves the loaded types as they were.
    QCOMPARE(ThemeTable(*m_db).recordCount(), 3); // visible once the caller re-runs it
    ThemeTable(*m_db).requery();
    QVERIFY(ThemeTable(*m_db).last());
    QCOMPARE(ThemeTable(*m_db).asString(QStringLiteral("Name")), QStringLiteral("Новый"));
    // A new type comes back with GostTheme set, though no value was given for it.
    QCOMPARE(ThemeTable(*m_db).asBool(QStringLiteral("GostTheme")), true);
    // Moving to the new type re-read its grades, and it has none yet.
    QVERIFY(MixTable(*m_db).isEmpty());

    // Argument order is name, comment, type; grade key 4 follows the fixture's three.
    QCOMPARE(m_db->InsertMix(QStringLiteral("1"), QStringLiteral("коммент"), theme), 4);
    // MixRequery re-reads the grades of the current type, the new one.
    m_db->MixRequery();
    QCOMPARE(column(MixTable(*m_db), QStringLiteral("Name")), QStringList{"1"});
    QCOMPARE(MixTable(*m_db).asString(QStringLiteral("Comment")), QStringLiteral("коммент"));

    // Required names and existing parents are enforced by the catalogue.
    QVERIFY_THROWS_EXCEPTION(CatalogueError, m_db->InsertTheme(QString(), QString()));
    QVERIFY_THROWS_EXCEPTION(CatalogueError, m_db->InsertMix(QStringLiteral("x"), QString(), 99));
    // Both refused inserts left the catalogue as it was: still the four types.
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM Themes")).toInt(), 4);
}

void TestTDBModule::insertComponent()
{
    // Key 5 follows the fixture's four components; АИ-95 is not current when it is inserted.
    const int key = m_db->InsertComponent(Ai95, 0.25, 7.5, QStringLiteral("C9"),
                                          QStringLiteral("нонан"), true, true);
    // Moving to АИ-95 re-reads its components, so the new row appears without an explicit requery.
    MixTable(*m_db).next();
    QVERIFY(ComponentTable(*m_db).last()); // the chain re-read the grade's components
    QCOMPARE(ComponentTable(*m_db).asInt(QStringLiteral("Component")), key);
    QCOMPARE(ComponentTable(*m_db).asDouble(QStringLiteral("MinConc")), 0.25);
    QCOMPARE(ComponentTable(*m_db).asDouble(QStringLiteral("MaxConc")), 7.5);
    QCOMPARE(ComponentTable(*m_db).asString(QStringLiteral("GostName")), QStringLiteral("нонан"));
    QCOMPARE(ComponentTable(*m_db).asBool(QStringLiteral("Enabled")), true);
    QCOMPARE(ComponentTable(*m_db).asBool(QStringLiteral("IsGroup")), true);
    // Enabled is stored as an integer; scalar swaps in pg_typeof on a server, where the check
    // expects the same name.
    QCOMPARE(scalar(QStringLiteral("SELECT typeof(Enabled) FROM Components WHERE Component=5")),
             QVariant(QStringLiteral("integer")));
}

void TestTDBModule::insertDivide()
{
    // With false the lists read the current grade, АИ-92, and the key given is not used.
    m_db->CreateCompListQuery(false, 0);
    // The reverse of the fixture's ratio: the dividend from the first list, the divisor from the
    // second.
    ModuleTablesForTests::compList1(*m_db).last();  // dividend Толуол
    ModuleTablesForTests::compList2(*m_db).first(); // divisor Бензол
    // Unlike InsertTheme, the new ratio is in the ratio table at once with no requery.
    const int key = m_db->InsertEmptyDivide();
    // Visible at once.
    QCOMPARE(DivideTable(*m_db).recordCount(), 2);
    QVERIFY(DivideTable(*m_db).locate(QStringLiteral("Divide"), key));
    QCOMPARE(DivideTable(*m_db).asString(QStringLiteral("Name1")), QStringLiteral("Толуол"));
    QCOMPARE(DivideTable(*m_db).asString(QStringLiteral("Name2")), QStringLiteral("Бензол"));
    QCOMPARE(DivideTable(*m_db).asInt(QStringLiteral("Mix")), int(Ai92));
    // An empty ratio starts with MaxConc 0 and switched off.
    QCOMPARE(DivideTable(*m_db).asDouble(QStringLiteral("MaxConc")), 0.0);
    QCOMPARE(DivideTable(*m_db).asBool(QStringLiteral("Enabled")), false);
}

void TestTDBModule::insertDivideWithoutChosenComponents()
{
    MixTable(*m_db).next();
    // Key 999 names no grade, so both lists are empty and there is nothing to divide.
    m_db->CreateCompListQuery(true, 999); // a grade without components
    QVERIFY(m_db->CompListQuery1().isEmpty());
    QVERIFY_THROWS_EXCEPTION(CatalogueError, m_db->InsertEmptyDivide());
    // The refused insert added nothing; the fixture's one ratio is all there is.
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM Divides")).toInt(), 1);
}

void TestTDBModule::deleteCurrentRow_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("remaining"); // SQL giving what is left

    // Deleting Бензины takes its grades, their three components and the ratio with it, leaving one
    // component and no ratio.
    QTest::newRow("type") << "Theme"
                          << "SELECT (SELECT group_concat(Name) FROM Themes) || '|' || "
                             "(SELECT group_concat(Name) FROM Mixs) || '|' || "
                             "(SELECT count(*) FROM Components) || '|' || "
                             "(SELECT count(*) FROM Divides)";
    // Deleting АИ-92 takes its two components and the ratio, leaving two components.
    QTest::newRow("grade") << "Mix"
                           << "SELECT (SELECT group_concat(Name) FROM Mixs) || '|' || "
                              "(SELECT count(*) FROM Components) || '|' || "
                              "(SELECT count(*) FROM Divides)";
    // Deleting Толуол leaves the other three components and removes the ratio that used it.
    QTest::newRow("component") << "Component"
                               << "SELECT (SELECT group_concat(Name) FROM Components) || '|' || "
                                  "(SELECT count(*) FROM Divides)";
    // Deleting the ratio leaves all four components.
    QTest::newRow("ratio") << "Divide"
                           << "SELECT (SELECT count(*) FROM Components) || '|' || "
                              "(SELECT count(*) FROM Divides)";
}

void TestTDBModule::deleteCurrentRow()
{
    QFETCH(QString, table);
    QFETCH(QString, remaining);

    // Each data row deletes from a different table; the table column picks the branch.
    if (table == QLatin1String("Theme")) {
        ThemeTable(*m_db).first();
        m_db->DeleteTheme();
        // The first remaining type is current and its grades are shown.
        QCOMPARE(ThemeTable(*m_db).asString(QStringLiteral("Name")), QStringLiteral("Дизели"));
        QCOMPARE(column(MixTable(*m_db), QStringLiteral("Name")), QStringList{"Летнее"});
        QCOMPARE(column(ComponentTable(*m_db), QStringLiteral("Name")), QStringList{"tol"});
        QVERIFY(DivideTable(*m_db).isEmpty());
        QCOMPARE(scalar(remaining).toString(), QStringLiteral("Дизели,Пустой|Летнее|1|0"));
    } else if (table == QLatin1String("Mix")) {
        // Deletes the current grade АИ-92; the list moves on to АИ-95, whose component Ксилол is
        // then shown.
        m_db->DeleteMix();
        QCOMPARE(column(MixTable(*m_db), QStringLiteral("Name")), QStringList{"АИ-95"});
        QCOMPARE(column(ComponentTable(*m_db), QStringLiteral("Name")), QStringList{"Ксилол"});
        QVERIFY(DivideTable(*m_db).isEmpty());
        QCOMPARE(scalar(remaining).toString(), QStringLiteral("АИ-95,Летнее|2|0"));
    } else if (table == QLatin1String("Component")) {
        // Толуол, the second component of АИ-92, is the one deleted.
        ComponentTable(*m_db).last();
        m_db->DeleteComponent();
        QCOMPARE(column(ComponentTable(*m_db), QStringLiteral("Name")), QStringList{"Бензол"});
        // The ratio named the deleted component and is gone from the view too.
        QVERIFY(DivideTable(*m_db).isEmpty());
        QCOMPARE(scalar(remaining).toString(), QStringLiteral("Бензол,Ксилол,tol|0"));
    } else {
        m_db->DeleteDivide();
        QVERIFY(DivideTable(*m_db).isEmpty());
        QCOMPARE(ComponentTable(*m_db).recordCount(), 2);
        QCOMPARE(scalar(remaining).toString(), QStringLiteral("4|0"));
    }
}

void TestTDBModule::deleteOnEmptyTablesDoesNothing()
{
    // Under this type the grade, component and ratio tables are all empty, so each delete finds no
    // current row.
    ThemeTable(*m_db).last(); // the type without grades
    m_db->DeleteMix();
    m_db->DeleteComponent();
    m_db->DeleteDivide();
    QCOMPARE(scalar(QStringLiteral("SELECT (SELECT count(*) FROM Mixs) || '/' || "
                                   "(SELECT count(*) FROM Components) || '/' || "
                                   "(SELECT count(*) FROM Divides)"))
                 .toString(),
             QStringLiteral("3/4/1"));
    // The current type did not move.
    QCOMPARE(ThemeTable(*m_db).recNo(), 3);
}

void TestTDBModule::clearComponents()
{
    // Clears one grade's components by key, together with the ratio built from them.
    m_db->ClearComponents(Ai92);
    QVERIFY(ComponentTable(*m_db).isEmpty());
    QVERIFY(DivideTable(*m_db).isEmpty());
    QVERIFY(componentNames(Ai92).isEmpty());
    // Other grades keep their components.
    QCOMPARE(componentNames(Ai95), QStringList{"Ксилол"});
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM Divides")).toInt(), 0);
}

void TestTDBModule::borrowedStoreOutlivesTheModule()
{
    // Drops the fixture's module so that only the store and the module borrowing it use the
    // catalogue.
    m_db.reset();
    CatalogueStore store(m_catalogue->path(), CatalogueConnection::DefaultBusyTimeoutMs);
    {
        // The module is built on a store it does not own; the checks after this block show the
        // store outlives it.
        TDBModule module(store);
        QCOMPARE(module.databasePath(), store.location());
        // The grades page shows the two grades of Бензины.
        QCOMPARE(module.PageRowCount(TDBModule::Page::Grades), 2);
        // A grid's edit goes through the page operations and the store's
        // connection; the store reads it at once.
        QVERIFY(module.MoveOnPage(TDBModule::Page::Grades, 2));
        // Setting a field opens an edit, which PostPage stores and closes.
        module.SetPageField(TDBModule::Page::Grades, QStringLiteral("Name"),
                            QStringLiteral("АИ-98"));
        QCOMPARE(module.StateOfPage(TDBModule::Page::Grades), TDBModule::PageState::Editing);
        QVERIFY(module.PostPage(TDBModule::Page::Grades));
        QCOMPARE(module.StateOfPage(TDBModule::Page::Grades), TDBModule::PageState::Browsing);
    }
    // The module is gone; the store it borrowed still reads and writes.
    const QList<StoredGrade> grades = store.grades(Petrol);
    QCOMPARE(grades.at(1).name, QStringLiteral("АИ-98"));
    // The store still writes after the module is gone; renaming back proves it.
    store.renameGrade(grades.at(1), QStringLiteral("АИ-95"));
    QCOMPARE(store.grades(Petrol).at(1).name, QStringLiteral("АИ-95"));
}

void TestTDBModule::createCompListQuery()
{
    // With false both lists read the current grade АИ-92; the Summer key is not used.
    m_db->CreateCompListQuery(false, Summer); // the current grade, АИ-92
    QCOMPARE(column(m_db->CompListQuery1(), QStringLiteral("Name")),
             (QStringList{"Бензол", "Толуол"}));
    QCOMPARE(column(m_db->CompListQuery2(), QStringLiteral("Name")),
             (QStringList{"Бензол", "Толуол"}));
    // With true both lists read the grade given, here Летнее.
    m_db->CreateCompListQuery(true, Summer);
    QCOMPARE(column(m_db->CompListQuery1(), QStringLiteral("Name")), QStringList{"tol"});
    // Both lists read the grade given, not the current one.
    QCOMPARE(column(m_db->CompListQuery2(), QStringLiteral("Name")), QStringList{"tol"});
    // The second list is parameterised with that grade's key.
    QCOMPARE(m_db->CompListQuery2().param(QStringLiteral("Mix")).toInt(), int(Summer));
}

void TestTDBModule::addCompsFromMethod_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("group");
    QTest::addColumn<QStringList>("expected");

    // Ксилол belongs to АИ-95, not the current grade, so it counts as new for АИ-92; new names
    // keep the order given.
    QTest::newRow("new names in order") << QStringList{"Ксилол", "Этилбензол"} << false
                                        << QStringList{"Бензол", "Толуол", "Ксилол", "Этилбензол"};
    // Names equal to existing ones apart from letter case add nothing; only Нонан is added, here
    // as a group.
    QTest::newRow("letter case of existing names")
        << QStringList{"бензол", "ТОЛУОЛ", "Нонан"} << true
        << QStringList{"Бензол", "Толуол", "Нонан"};
    // The first spelling is added; the later ones, differing only in case, are then skipped.
    QTest::newRow("repeated name added once") << QStringList{"Ксилол", "КСИЛОЛ", "ксилол"} << false
                                              << QStringList{"Бензол", "Толуол", "Ксилол"};
    // Nothing is added, yet the call still asks for one display refresh.
    QTest::newRow("nothing new") << QStringList{"Бензол"} << false
                                 << QStringList{"Бензол", "Толуол"};
}

void TestTDBModule::addCompsFromMethod()
{
    QFETCH(QStringList, names);
    QFETCH(bool, group);
    QFETCH(QStringList, expected);

    QSignalSpy refresh(m_db.get(), &TDBModule::displayRefreshNeeded);
    // Names are added to the current grade, АИ-92.
    m_db->AddCompsFromMethod(names, group);
    QCOMPARE(componentNames(Ai92), expected);
    QCOMPARE(column(ComponentTable(*m_db), QStringLiteral("Name")), expected);
    // The last row, the last added one when anything was added, is current afterwards.
    QCOMPARE(ComponentTable(*m_db).recNo(), expected.size());
    // One refresh for the whole call, however many names were added.
    QCOMPARE(refresh.count(), 1);
    QVERIFY(m_dialogs.shown.isEmpty());

    // New rows are switched on, with range 0..0 and the name as standard name.
    QSqlQuery query = SqlStatement::execute(
        moduleConnection(*m_db),
        QStringLiteral("SELECT Name, GostName, MinConc, MaxConc, Enabled, IsGroup FROM Components "
                       "WHERE Mix=1 AND Component > 4"),
        {});
    // Keys above 4 are the rows this call added, since the fixture used keys 1 to 4.
    while (query.next()) {
        QCOMPARE(query.value(1).toString(), query.value(0).toString());
        QCOMPARE(query.value(2).toDouble(), 0.0);
        QCOMPARE(query.value(3).toDouble(), 0.0);
        // Every added row is stored with Enabled 0.
        QCOMPARE(query.value(4).toInt(), 0);
        // IsGroup follows the group flag passed to AddCompsFromMethod.
        QCOMPARE(query.value(5).toInt(), group ? 1 : 0);
    }
}

void TestTDBModule::addCompsFromMethodStopsAtRejectedRow()
{
    QSignalSpy refresh(m_db.get(), &TDBModule::displayRefreshNeeded);
    m_dialogs.expect(ScriptedDialogs::Kind::Error, postErrorText);
    // Ксилол is stored, the empty name is refused, and Нонан after it is never tried.
    m_db->AddCompsFromMethod({"Ксилол", "", "Нонан"}, false);
    QCOMPARE(m_dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{postErrorText});
    QCOMPARE(componentNames(Ai92), (QStringList{"Бензол", "Толуол", "Ксилол"}));
    QCOMPARE(column(ComponentTable(*m_db), QStringLiteral("Name")),
             (QStringList{"Бензол", "Толуол", "Ксилол"}));
    // After the refusal the component table is back in browse mode and controls are enabled again.
    QCOMPARE(ComponentTable(*m_db).state(), TResultSet::State::Browse);
    QVERIFY(!m_db->ControlsDisabled());
    // The refresh still comes once, though the call stopped early.
    QCOMPARE(refresh.count(), 1);

    // Under a type without grades there is no grade to add to: the database
    // names the missing grade.
    m_dialogs.clear();
    // The type without grades, so there is no current grade to add to.
    ThemeTable(*m_db).last();
    // Any error text is accepted here; the checks below look at its form.
    m_dialogs.expect(ScriptedDialogs::Kind::Error);
    m_db->AddCompsFromMethod({"Ксилол"}, false);
    const QStringList errors = m_dialogs.texts(ScriptedDialogs::Kind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(notStoredText + QLatin1Char('\n')),
             qPrintable(errors.first()));
    QVERIFY2(errors.first().contains(QLatin1String("FOREIGN KEY"), Qt::CaseInsensitive),
             qPrintable(errors.first()));
    // Four fixture components plus the Ксилол added above; nothing was added under the empty type.
    QCOMPARE(scalar(QStringLiteral("SELECT count(*) FROM Components")).toInt(), 5);
}

// A pending edit of the grid that the database refuses stops the operation
// before any name is added; the edited row keeps its stored values and is
// not overwritten with a method name.
void TestTDBModule::addCompsFromMethodAfterRejectedPendingEdit()
{
    // The edit is on the current component, Бензол.
    ComponentTable(*m_db).edit();
    ComponentTable(*m_db).setValue(QStringLiteral("Name"), QString(""));
    m_dialogs.expect(ScriptedDialogs::Kind::Error, postErrorText);
    // Before adding anything the call posts the pending edit; the database refuses the empty name
    // and the call ends there.
    m_db->AddCompsFromMethod({"Ксилол", "Нонан"}, false);
    QCOMPARE(m_dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{postErrorText});
    QCOMPARE(componentNames(Ai92), (QStringList{"Бензол", "Толуол"}));
    QCOMPARE(column(ComponentTable(*m_db), QStringLiteral("Name")),
             (QStringList{"Бензол", "Толуол"}));
    QCOMPARE(ComponentTable(*m_db).state(), TResultSet::State::Browse);
    QVERIFY(!m_db->ControlsDisabled());
}

void TestTDBModule::fillThemeMemoryList()
{
    // Makes Дизели current before the list is filled.
    ThemeTable(*m_db).next();
    m_db->FillThemeMemoryList();
    // One row per type, in the order of the types.
    QCOMPARE(int(m_db->ThemeMemoryList().size()), 3);
    QCOMPARE(m_db->ThemeMemoryList()[1].Theme, int(Diesel));
    QCOMPARE(m_db->ThemeMemoryList()[1].Name, QStringLiteral("Дизели"));
    // Only the current type comes out ticked.
    QVERIFY(!m_db->ThemeMemoryList()[0].Enabled);
    QVERIFY(m_db->ThemeMemoryList()[1].Enabled);
    QVERIFY(!m_db->ThemeMemoryList()[2].Enabled);
    // The query used to fill the list is closed once the list is built.
    QVERIFY(!m_db->ThemeListQuery().isActive());
}

void TestTDBModule::replaceComponents_data()
{
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<bool>("extraSource"); // a later source component with standard name толуол
    QTest::addColumn<QStringList>("ai92");
    QTest::addColumn<QStringList>("ai95");
    QTest::addColumn<QStringList>("summer");

    // Nothing ticked, so no component is renamed.
    QTest::newRow("no type ticked") << QList<int>{} << false << QStringList{"Бензол", "Толуол"}
                                    << QStringList{"Ксилол"} << QStringList{"tol"};
    // Only Дизели is ticked: its tol, standard name ТОЛУОЛ, takes the name of АИ-92's Толуол,
    // standard name толуол, so letter case in Cyrillic is ignored.
    QTest::newRow("other type, cyrillic case differs")
        << QList<int>{Diesel} << false << QStringList{"Бензол", "Толуол"} << QStringList{"Ксилол"}
        << QStringList{"Толуол"};
    // Ticking the source grade's own type renames the matching component of АИ-95; АИ-92's own
    // Толуол is renamed to the name it already has.
    QTest::newRow("own type ticked")
        << QList<int>{Petrol} << false << QStringList{"Бензол", "Толуол"}
        << QStringList{"Ксилол", "Толуол-2"} << QStringList{"tol"};
    // A second source component with the same standard name is applied after Толуол, so its name
    // C7H8 is the one left everywhere, AI-92's own Толуол included.
    QTest::newRow("later source component wins")
        << QList<int>{Petrol, Diesel} << true << QStringList{"Бензол", "C7H8", "C7H8"}
        << QStringList{"Ксилол", "C7H8"} << QStringList{"C7H8"};
}

void TestTDBModule::replaceComponents()
{
    QFETCH(QList<int>, ticked);
    QFETCH(bool, extraSource);
    QFETCH(QStringList, ai92);
    QFETCH(QStringList, ai95);
    QFETCH(QStringList, summer);

    // АИ-95 gets a component whose standard name matches Толуол's, with its own name.
    m_db->InsertComponent(Ai95, 0, 1, QStringLiteral("Толуол-2"), QStringLiteral("Толуол"), false,
                          false);
    // The extra source component goes into АИ-92 after Толуол, so it is the later one.
    if (extraSource) {
        m_db->InsertComponent(Ai92, 0, 1, QStringLiteral("C7H8"), QStringLiteral("ТОЛУОЛ"), false,
                              false);
    } else {
        // Without the extra source the expected АИ-95 list is built here from its first entry: the
        // second is Толуол when Бензины is ticked and Толуол-2 otherwise.
        ai95 = ai95.mid(0, 1) << (ticked.contains(Petrol) ? QStringLiteral("Толуол")
                                                          : QStringLiteral("Толуол-2"));
    }
    // Re-reads the current grade's components, which now include any row just added to АИ-92.
    m_db->ComponentsRequery();

    m_db->FillThemeMemoryList();
    // Ticks exactly the types of the data row, overriding the fill's default of only the current
    // type.
    for (ThemeMemoryRow &row : ModuleTablesForTests::themeMemoryList(*m_db))
        row.Enabled = ticked.contains(row.Theme);
    // The current grade, АИ-92, supplies the source names.
    m_db->ReplaceComponents();

    QCOMPARE(componentNames(Ai92), ai92);
    QCOMPARE(componentNames(Ai95), ai95);
    QCOMPARE(componentNames(Summer), summer);
    // The component table is re-read and shows the new names of АИ-92.
    QCOMPARE(column(ComponentTable(*m_db), QStringLiteral("Name")), ai92);
}

void TestTDBModule::restoreMixPos()
{
    MixTable(*m_db).last();
    // Remembers the key of the current grade, АИ-95.
    m_db->SaveMixPos();
    QCOMPARE(m_db->OldMix(), int(Ai95));
    MixTable(*m_db).first();
    // Going back to the remembered grade also reloads its components.
    m_db->RestoreMixPos();
    QCOMPARE(MixTable(*m_db).asInt(QStringLiteral("Mix")), int(Ai95));
    QCOMPARE(column(ComponentTable(*m_db), QStringLiteral("Name")), QStringList{"Ксилол"});

    // The remembered grade is deleted: the current grade stays where it is.
    m_db->DeleteMix();
    m_db->InsertMix(QStringLiteral("АИ-98"), QString(), Petrol);
    m_db->MixRequery();
    MixTable(*m_db).last();
    // The key is not found and the current grade stays on АИ-98.
    m_db->RestoreMixPos();
    QCOMPARE(MixTable(*m_db).asString(QStringLiteral("Name")), QStringLiteral("АИ-98"));

    // Under an empty type the remembered key is kept.
    ThemeTable(*m_db).last();
    // There is no current grade under this type, so the earlier key is left in place.
    m_db->SaveMixPos();
    QCOMPARE(m_db->OldMix(), int(Ai95));
}

void TestTDBModule::postErrorRestoresTheRow()
{
    // The same refusal is tried on the type, grade and component tables in turn.
    for (TResultSet *set : {&ThemeTable(*m_db), &MixTable(*m_db), &ComponentTable(*m_db)}) {
        m_dialogs.clear();
        const QString stored = set->asString(QStringLiteral("Name"));
        set->edit();
        set->setValue(QStringLiteral("Name"), QString(""));
        m_dialogs.expect(ScriptedDialogs::Kind::Error, postErrorText);
        // post returns false when the database refuses the row.
        QVERIFY(!set->post());
        QCOMPARE(m_dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{postErrorText});
        QCOMPARE(set->state(), TResultSet::State::Browse);
        // The row goes back to its stored name and is no longer in edit mode.
        QCOMPARE(set->asString(QStringLiteral("Name")), stored);
    }
    // The refused grade edit never reached the catalogue.
    QCOMPARE(scalar(QStringLiteral("SELECT Name FROM Mixs WHERE Mix=1")).toString(),
             QStringLiteral("АИ-92"));
}

void TestTDBModule::checkBrowseModeAll()
{
    // Pending edits in three tables: two with changed values, one with none.
    DivideTable(*m_db).edit();
    DivideTable(*m_db).setValue(QStringLiteral("MaxConc"), 3.5);
    MixTable(*m_db).edit(); // opened but nothing changed
    ThemeTable(*m_db).edit();
    ThemeTable(*m_db).setValue(QStringLiteral("Comment"), QStringLiteral("новое"));

    // Posts what was changed and leaves every table in browse mode.
    m_db->CheckBrowseModeAll();
    for (TResultSet *set :
         {&ThemeTable(*m_db), &MixTable(*m_db), &ComponentTable(*m_db), &DivideTable(*m_db)})
        QCOMPARE(set->state(), TResultSet::State::Browse);
    QCOMPARE(scalar(QStringLiteral("SELECT MaxConc FROM Divides")).toDouble(), 3.5);
    QCOMPARE(scalar(QStringLiteral("SELECT Comment FROM Themes WHERE Theme=1")).toString(),
             QStringLiteral("новое"));
    // No dialog: every post succeeded.
    QVERIFY(m_dialogs.shown.isEmpty());
}

void TestTDBModule::disableControlsNests()
{
    // Counts the module's refresh requests and the type table's full resets over two nested
    // disable calls.
    QSignalSpy moduleRefresh(m_db.get(), &TDBModule::displayRefreshNeeded);
    QSignalSpy themeResets(&ThemeTable(*m_db), &TResultSet::dataReset);
    m_db->DisableControls();
    m_db->DisableControls();
    // Re-reading while controls are disabled.
    ThemeTable(*m_db).requery();
    m_db->EnableControls();
    // The inner enable does nothing yet: no refresh, and the type table's controls stay disabled.
    QCOMPARE(moduleRefresh.count(), 0);
    QVERIFY(ThemeTable(*m_db).controlsDisabled());
    m_db->EnableControls();
    // Only the outermost enable asks for one display refresh and enables the type table again.
    QCOMPARE(moduleRefresh.count(), 1);
    QVERIFY(!ThemeTable(*m_db).controlsDisabled());
    // The requery made while disabled led to no dataReset, neither then nor after enabling.
    QCOMPARE(themeResets.count(), 0);
}

void TestTDBModule::postErrorTexts_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("locked");    // another program holds the write lock
    QTest::addColumn<QString>("reason"); // empty: the empty-or-repeated text

    // An empty required name gives the empty-or-repeated text.
    QTest::newRow("required name") << "ThemeTable"
                                   << "Name" << QVariant(QString()) << false << QString();
    // АИ-95 already exists under Бензины, so the unique index created in the test refuses it.
    QTest::newRow("repeated grade name") << "MixTable"
                                         << "Name" << QVariant("АИ-95") << false << QString();
    // Key 999 names no grade, so the database's foreign-key reason is expected.
    QTest::newRow("grade that does not exist") << "ComponentTable"
                                               << "Mix" << QVariant(999) << false << "FOREIGN KEY";
    // A second connection holds the write lock, so the post cannot write and the reason should
    // mention locking.
    QTest::newRow("catalogue locked by another program")
        << "ThemeTable"
        << "Comment" << QVariant("летний") << true << "locked";
}

// A refused required or unique value is "empty or repeated"; any other
// failure says so and gives the database's reason. Either way the row
// returns to its stored values.
void TestTDBModule::postErrorTexts()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, locked);
    QFETCH(QString, reason);
    // A server's rows are locked one by one: no program holds the catalogue's
    // write lock there.
    if (locked && m_catalogue->isServer())
        QSKIP("a server has no catalogue-wide write lock");

    // Grade names unique within a type, as a catalogue may demand.
    QVERIFY(QSqlQuery(moduleConnection(*m_db))
                .exec(QStringLiteral("CREATE UNIQUE INDEX MixName ON Mixs(Theme, Name)")));
    // A new module on the same catalogue; the next line routes its refused-edit reports to the
    // dialogs again, since the old module's were routed only for that object.
    m_db = std::make_unique<TDBModule>(m_catalogue->path(), nullptr, 50);
    showRefusedEdits(*m_db, m_dialogs);
    // The data row's table name picks which result set is edited.
    TResultSet &set = table == QLatin1String("ThemeTable") ? ThemeTable(*m_db)
                      : table == QLatin1String("MixTable") ? MixTable(*m_db)
                                                           : ComponentTable(*m_db);
    // Kept to check that the refused row returns to it.
    const QVariant stored = set.value(field);
    set.edit();
    set.setValue(field, value);

    // Unique connection name, so the second connection does not clash with the module's.
    const QString other = CatalogueConnection::uniqueName();
    if (locked) {
        QSqlDatabase db = CatalogueConnection::open(m_catalogue->path(), other);
        // BEGIN IMMEDIATE takes SQLite's write lock at once and holds it until this connection is
        // closed.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE")));
    }
    m_dialogs.expect(ScriptedDialogs::Kind::Error);
    // The post is tried while the lock is held.
    QVERIFY(!set.post());
    // Only after the failed post is the other connection closed, releasing the lock.
    if (locked)
        CatalogueConnection::close(other); // ends the other program's transaction

    const QStringList errors = m_dialogs.texts(ScriptedDialogs::Kind::Error);
    QCOMPARE(errors.size(), 1);
    // An empty reason means the exact empty-or-repeated text; otherwise the fixed start, a newline
    // and the reason in any letter case.
    if (reason.isEmpty()) {
        QCOMPARE(errors.first(), postErrorText);
    } else {
        QVERIFY2(errors.first().startsWith(notStoredText + QLatin1Char('\n')),
                 qPrintable(errors.first()));
        QVERIFY2(errors.first().contains(reason, Qt::CaseInsensitive), qPrintable(errors.first()));
    }
    QCOMPARE(set.state(), TResultSet::State::Browse);
    // The refused row is back to its stored value, in browse mode.
    QCOMPARE(set.value(field), stored);
}

// The selection chain re-reads the grades, components and ratios on every
// move; what was typed into them is stored first.
void TestTDBModule::chainMovesStorePendingEdits()
{
    // Pending edits in the component and ratio tables of АИ-92.
    ComponentTable(*m_db).edit();
    ComponentTable(*m_db).setValue(QStringLiteral("MaxConc"), 2.5);
    DivideTable(*m_db).edit();
    DivideTable(*m_db).setValue(QStringLiteral("MaxConc"), 7.0);
    // Moving to АИ-95 posts both edits before re-reading; the checks read the catalogue to show
    // they were stored.
    QVERIFY(MixTable(*m_db).next());
    QCOMPARE(scalar(QStringLiteral("SELECT MaxConc FROM Components WHERE Component=1")).toDouble(),
             2.5);
    QCOMPARE(scalar(QStringLiteral("SELECT MaxConc FROM Divides")).toDouble(), 7.0);
    QCOMPARE(column(ComponentTable(*m_db), QStringLiteral("Name")), QStringList{"Ксилол"});

    // A changed grade and a component opened with nothing typed.
    MixTable(*m_db).edit();
    MixTable(*m_db).setValue(QStringLiteral("Comment"), QStringLiteral("зимний"));
    ComponentTable(*m_db).edit(); // opened, nothing typed
    // The type move stores the grade edit and leaves the untouched component edit in browse mode.
    QVERIFY(ThemeTable(*m_db).next());
    QCOMPARE(scalar(QStringLiteral("SELECT Comment FROM Mixs WHERE Mix=2")).toString(),
             QStringLiteral("зимний"));
    QCOMPARE(column(MixTable(*m_db), QStringLiteral("Name")), QStringList{"Летнее"});
    for (TResultSet *set : {&MixTable(*m_db), &ComponentTable(*m_db), &DivideTable(*m_db)})
        QCOMPARE(set->state(), TResultSet::State::Browse);
    // No dialog: nothing was refused.
    QVERIFY(m_dialogs.shown.isEmpty());
}

void TestTDBModule::refusedEditOnChainMoveIsReportedOnce()
{
    // Record numbers count from 1, so this is Толуол.
    ComponentTable(*m_db).setRecNo(2);
    ComponentTable(*m_db).edit();
    ComponentTable(*m_db).setValue(QStringLiteral("Name"), QString());
    m_dialogs.expect(ScriptedDialogs::Kind::Error, postErrorText);
    // The move posts the empty name, which the database refuses; the move itself still succeeds.
    QVERIFY(MixTable(*m_db).next());
    // The refusal is shown once, though the component table is posted and then re-read during the
    // move.
    QCOMPARE(m_dialogs.texts(ScriptedDialogs::Kind::Error), QStringList{postErrorText});
    // Толуол keeps its stored name.
    QCOMPARE(componentNames(Ai92), (QStringList{"Бензол", "Толуол"}));
    // The chain went on to the next grade.
    QCOMPARE(column(ComponentTable(*m_db), QStringLiteral("Name")), QStringList{"Ксилол"});
    // The refused edit did not leave the re-read table in edit mode.
    QCOMPARE(ComponentTable(*m_db).state(), TResultSet::State::Browse);
}

// Runs the tests with a core application only; the moc include supplies the meta-object code for
// the class declared in this file.
QTEST_GUILESS_MAIN(TestTDBModule)
#include "test_tdbmodule.moc"
