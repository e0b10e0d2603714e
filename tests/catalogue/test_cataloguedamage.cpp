// A catalogue with a damaged page is named as damaged by every reader, never
// read as a shorter list; an edit or deletion of a row another program deleted
// meanwhile is a conflict, and the table is read again.
#include "catalogueconnection.h"
#include "cataloguedamage.h"
#include "catalogueerror.h"
#include "cataloguestore.h"
#include "exchangecatalogue.h"
#include "moduletables.h"
#include "rawconnection.h"
#include "refusededits.h"
#include "scripteddialogs.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"
#include "tresultset.h"
#include "typegrades.h"

#include <QTest>

#include <functional>
#include <optional>

// Each test builds its own TempCatalogue, fills it with fill, and then damages it, changes it or
// deletes rows through a second RawConnection, so no slot depends on another's catalogue.
class TestCatalogueDamage : public QObject
{
    Q_OBJECT

private slots:
    void damagedPageIsNamed_data();
    void damagedPageIsNamed();
    void damagedCatalogueNotOpened();
    void storeAloneRefusedAsModule_data();
    void storeAloneRefusedAsModule();
    void editOfVanishedRow_data();
    void editOfVanishedRow();
    void deletionOfVanishedRow_data();
    void deletionOfVanishedRow();

private:
    // Type 1 with grade 1 holding 3,000 components, and grade 2 with two
    // components and a ratio.
    static void fill(const QString &path);
};

// The rows are written with RawConnection and fixed keys, so the tests can name grade 2 and
// component 1 directly in their DELETE statements.
void TestCatalogueDamage::fill(const QString &path)
{
    RawConnection raw(path);
    raw.exec(QStringLiteral("INSERT INTO Themes (Theme, Name) VALUES (1, 'Бензины')"));
    raw.exec(QStringLiteral("INSERT INTO Mixs (Mix, Name, Theme) VALUES (1, 'АИ-92', 1),"
                            " (2, 'АИ-95', 1)"));
    // Grade 2 holds components 1 and 2, and the ratio row below links exactly those two keys.
    raw.exec(QStringLiteral("INSERT INTO Components (Component, Mix, Name, MaxConc)"
                            " VALUES (1, 2, 'Бензол', 1), (2, 2, 'Толуол', 5)"));
    raw.exec(QStringLiteral("INSERT INTO Divides (Mix, CompIndex1, CompIndex2) VALUES (2, 1, 2)"));
    // The recursive CTE counts i from 1 to 3000 and adds one grade-1 component per value; for
    // example, i = 7 gives 'Компонент 7' with MaxConc 7.
    raw.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                            " WHERE i < 3000) INSERT INTO Components (Mix, Name, GostName, MaxConc)"
                            " SELECT 1, 'Компонент ' || i, 'Компонент по стандарту ' || i, i"
                            " FROM n"));
}

// Each row supplies a reader that receives an already opened connection; damagedPageIsNamed runs
// it against the damaged catalogue and expects a CatalogueError.
void TestCatalogueDamage::damagedPageIsNamed_data()
{
    using Reader = std::function<void(const QSqlDatabase &)>;
    QTest::addColumn<Reader>("reader");
    // Whatever the open throws, the set must be left inactive with zero rows before the exception
    // goes on.
    QTest::newRow("result set") << Reader([](const QSqlDatabase &db) {
        TResultSet set(db.connectionName(), QStringLiteral("ComponentTable"));
        set.setSql(QStringLiteral("SELECT * FROM Components"));
        try {
            set.open();
        } catch (...) {
            // Not a shorter list: nothing at all.
            QVERIFY(!set.isActive());
            QCOMPARE(set.recordCount(), 0);
            // The rethrow lets the caller see the CatalogueError; without it, failure would stay
            // empty and the test would report the damage as unnoticed.
            throw;
        }
    });
    QTest::newRow("grades of a type") << Reader([](const QSqlDatabase &db) {
        // The store is built on the test's existing connection, found by its name, and does not
        // open one of its own.
        const CatalogueStore store(CatalogueStore::Shared{db.connectionName()});
        // Grade 1 is the one with 3,000 components.
        TypeGrades::read(store, std::vector<TypeGrades::Grade>{{1, QStringLiteral("АИ-92")}});
    });
    QTest::newRow("exchange of a type")
        << Reader([](const QSqlDatabase &db) { ExchangeCatalogue::read(db, QList<int>{1}); });
}

// Only CatalogueError is caught here, so any other exception escapes the slot, and a reader that
// returns normally leaves failure empty.
void TestCatalogueDamage::damagedPageIsNamed()
{
    using Reader = std::function<void(const QSqlDatabase &)>;
    QFETCH(Reader, reader);
    TempCatalogue catalogue;
    fill(catalogue.path());
    // The test requires the value returned by overwriteLastLeaf to be above 1 before any reader
    // runs.
    QVERIFY(CatalogueDamage::overwriteLastLeaf(catalogue.path(), QStringLiteral("Components")) > 1);

    const QString name = CatalogueConnection::uniqueName();
    std::optional<CatalogueError> failure;
    try {
        reader(CatalogueConnection::open(catalogue.path(), name));
    } catch (const CatalogueError &error) {
        failure = error;
    }
    // The QSqlDatabase handle passed at 505 is a temporary that is already destroyed here, so
    // close runs whether or not the reader threw.
    CatalogueConnection::close(name);
    QVERIFY2(failure, "the damaged page was not noticed");
    QCOMPARE(failure->kind(), VelmarError::Kind::Damaged);
    // The message names the catalogue's path, and the detail must carry the database's own
    // 'malformed' text.
    QCOMPARE(failure->message(), QStringLiteral("Каталог %1 повреждён").arg(catalogue.path()));
    QVERIFY2(failure->detail().contains(QStringLiteral("malformed")),
             qPrintable(failure->detail()));
}

// The selection chain reads the first grade's components while the module is
// created: the damage is named then, not shown as a grade with fewer rows.
void TestCatalogueDamage::damagedCatalogueNotOpened()
{
    TempCatalogue catalogue;
    fill(catalogue.path());
    CatalogueDamage::overwriteLastLeaf(catalogue.path(), QStringLiteral("Components"));
    ScriptedDialogs dialogs;
    try {
        // Only the constructor is expected to throw; QFAIL is reached only if it succeeds.
        TDBModule module(catalogue.path());
        QFAIL("a damaged catalogue was opened");
    } catch (const CatalogueError &error) {
        QCOMPARE(error.kind(), VelmarError::Kind::Damaged);
        // fullText is checked to start with the message followed by ': ', so it must be the
        // message with more text after it.
        QVERIFY(error.fullText().startsWith(
            QStringLiteral("Каталог %1 повреждён: ").arg(catalogue.path())));
    }
}

// The store opened alone for a reader (the tool's identification) refuses a
// catalogue the module refuses, with the module's message: a foreign one at
// once; a damaged page, which the module's lists find when it opens, when the
// reader reads every type.
void TestCatalogueDamage::storeAloneRefusedAsModule_data()
{
    // A non-empty table means the page is damaged; otherwise change holds SQL that is run on the
    // catalogue instead.
    QTest::addColumn<QString>("table");  // a damaged page of the table
    QTest::addColumn<QString>("change"); // or a change of the catalogue
    // True when the store's constructor itself must throw; false when only reading every type may
    // find the fault.
    QTest::addColumn<bool>("refusedAtOpen");
    QTest::newRow("damaged components") << "Components" << QString() << false;
    QTest::newRow("grades' key renamed")
        << QString() << "ALTER TABLE Mixs RENAME COLUMN Mix TO MixKey" << true;
    QTest::newRow("types' key renamed")
        << QString() << "ALTER TABLE Themes RENAME COLUMN Theme TO ThemeKey" << true;
    QTest::newRow("ratios' view broken")
        << QString() << "DROP VIEW DivideFull; CREATE VIEW DivideFull AS SELECT Mix FROM Divides"
        << true;
}

void TestCatalogueDamage::storeAloneRefusedAsModule()
{
    QFETCH(QString, table);
    QFETCH(QString, change);
    QFETCH(bool, refusedAtOpen);
    TempCatalogue catalogue;
    fill(catalogue.path());
    if (!table.isEmpty()) {
        CatalogueDamage::overwriteLastLeaf(catalogue.path(), table);
    } else {
        RawConnection raw(catalogue.path());
        // Splitting on ';' runs the view row as two statements, DROP and then CREATE; trimmed
        // removes the space that follows the semicolon.
        for (const QString &statement : change.split(QLatin1Char(';')))
            raw.exec(statement.trimmed());
    }
    ScriptedDialogs dialogs;
    QString moduleText;
    try {
        // The module is opened first so its error text can be compared with the store's.
        TDBModule module(catalogue.path());
        QFAIL("the module opened the catalogue");
    } catch (const CatalogueError &error) {
        moduleText = error.fullText();
    }
    try {
        const CatalogueStore store(catalogue.path(), CatalogueConnection::DefaultBusyTimeoutMs);
        // Reached only if the store opened; for rows marked refusedAtOpen that is already a
        // failure.
        QVERIFY2(!refusedAtOpen, "the store opened a catalogue the module refuses");
        TypeGrades::readEveryType(store);
        QFAIL("every type was read from a damaged catalogue");
    } catch (const CatalogueError &error) {
        // The store's full text must equal the module's, byte for byte.
        QCOMPARE(error.fullText(), moduleText);
    }
}

// handled is false only for the ratio row, whose post must throw the conflict instead of showing
// an error dialog.
void TestCatalogueDamage::editOfVanishedRow_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("deletion");
    QTest::addColumn<bool>("handled"); // the set has a post-error handler
    QTest::addColumn<int>("remaining");
    // remaining is the expected row count after the re-read; for example, the grade row starts
    // with grades 1 and 2, and deleting Mix 2 leaves 1.
    QTest::newRow("type") << "ThemeTable"
                          << "Comment"
                          << "DELETE FROM Themes" << true << 0;
    QTest::newRow("grade") << "MixTable"
                           << "Comment"
                           << "DELETE FROM Mixs WHERE Mix=2" << true << 1;
    QTest::newRow("component") << "ComponentTable"
                               << "MinConc"
                               << "DELETE FROM Components WHERE Component=1" << true << 1;
    // Only the grade is deleted here, yet 0 components are expected, so the deletion must reach
    // the grade's components with foreign keys enforced.
    QTest::newRow("grade of the component") << "ComponentTable"
                                            << "MinConc"
                                            << "DELETE FROM Mixs WHERE Mix=2" << true << 0;
    QTest::newRow("ratio") << "DivideTable"
                           << "MaxConc"
                           << "DELETE FROM Divides" << false << 0;
}

// Read, then another program deletes the row, then the edit is posted.
void TestCatalogueDamage::editOfVanishedRow()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, deletion);
    QFETCH(bool, handled);
    QFETCH(int, remaining);
    TempCatalogue catalogue;
    fill(catalogue.path());
    ScriptedDialogs dialogs;
    TDBModule module(catalogue.path());
    showRefusedEdits(module, dialogs);
    // Selecting grade 2 makes the component and ratio sets show that grade's two components and
    // its single ratio.
    QVERIFY(MixTable(module).locate(QStringLiteral("Mix"), 2));
    TResultSet *set = nullptr;
    // The set is chosen by its name; the loop has no break, so if two names matched the last one
    // would win.
    for (TResultSet *candidate :
         {&ThemeTable(module), &MixTable(module), &ComponentTable(module), &DivideTable(module)})
        if (candidate->name() == table)
            set = candidate;
    QVERIFY(set);
    // The set must hold more rows than remain afterwards, so that the re-read can be seen to
    // shrink it.
    QVERIFY(set->recordCount() > remaining);

    // The value is set before the other program deletes the row, so the edit is still pending when
    // it is posted.
    set->setValue(field, QStringLiteral("7"));
    {
        RawConnection other(catalogue.path());
        // SQLite enforces foreign keys only on a connection that turns them on, so without this
        // the deletions would not reach dependent rows.
        other.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        other.exec(deletion);
    }
    const QString conflict = QStringLiteral("Запись изменена или удалена другой программой");
    // In the handled case the refusal is shown as an error dialog, and post returns false instead
    // of throwing.
    if (handled) {
        dialogs.expect(ScriptedDialogs::Kind::Error, conflict);
        QVERIFY(!set->post());
        QCOMPARE(dialogs.pendingExpectations(), 0);
    } else {
        try {
            set->post();
            QFAIL("the post of a vanished row went through");
        } catch (const CatalogueError &error) {
            QCOMPARE(error.kind(), VelmarError::Kind::Conflict);
            QCOMPARE(error.message(), conflict);
        }
    }
    // The edit is gone and the set shows what the catalogue holds.
    QCOMPARE(set->state(), TResultSet::State::Browse);
    QCOMPARE(set->recordCount(), remaining);
    // Only rows whose field is MinConc could have stored the 7; for the other rows this count
    // checks nothing beyond that.
    RawConnection check(catalogue.path());
    QCOMPARE(check.value(QStringLiteral("SELECT count(*) FROM Components WHERE MinConc=7")).toInt(),
             0);
}

void TestCatalogueDamage::deletionOfVanishedRow_data()
{
    // which selects the same position in both the deletions array and the sets array: type, grade,
    // component, ratio.
    QTest::addColumn<int>("which");
    QTest::newRow("type") << 0;
    QTest::newRow("grade") << 1;
    QTest::newRow("component") << 2;
    QTest::newRow("ratio") << 3;
}

void TestCatalogueDamage::deletionOfVanishedRow()
{
    QFETCH(int, which);
    TempCatalogue catalogue;
    fill(catalogue.path());
    ScriptedDialogs dialogs;
    TDBModule module(catalogue.path());
    showRefusedEdits(module, dialogs);
    QVERIFY(MixTable(module).locate(QStringLiteral("Mix"), 2));
    // The ratio table shows grade 2's single ratio, so every set has a row to delete before the
    // external deletion.
    QCOMPARE(DivideTable(module).recordCount(), 1);
    {
        // The whole type goes: every row the module shows is gone.
        RawConnection other(catalogue.path());
        other.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        other.exec(QStringLiteral("DELETE FROM Themes"));
    }
    // The four deletion calls sit in one array, so the data row's index chooses which one runs.
    const std::function<void()> deletions[] = {
        [&] { module.DeleteTheme(); },
        [&] { module.DeleteMix(); },
        [&] { module.DeleteComponent(); },
        [&] { module.DeleteDivide(); },
    };
    try {
        deletions[which]();
        QFAIL("the deletion of a vanished row was taken as done");
    } catch (const CatalogueError &error) {
        QCOMPARE(error.kind(), VelmarError::Kind::Conflict);
    }
    // Re-read: the tables show the empty catalogue.
    const TResultSet *sets[] = {&ThemeTable(module), &MixTable(module), &ComponentTable(module),
                                &DivideTable(module)};
    // Only the set that was acted on is checked, and it must show the empty catalogue after being
    // read again.
    QCOMPARE(sets[which]->recordCount(), 0);
}

QTEST_GUILESS_MAIN(TestCatalogueDamage)
#include "test_cataloguedamage.moc"
