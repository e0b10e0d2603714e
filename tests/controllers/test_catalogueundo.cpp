// Undo and redo of the window's catalogue edits, without a window: every kind
// of edit the catalogue controller records is undone and redone on a real
// catalogue (a file and a server), and the whole catalogue, keys included, is
// compared with what it held. An undo over another program's change is refused
// and writes nothing.
#include "cataloguecontroller.h"
#include "catalogueundo.h"
#include "locatedcatalogue.h"
#include "moduletables.h"
#include "rawconnection.h"
#include "scripteddialogs.h"
#include "tdbmodule.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Kind = ScriptedDialogs::Kind;

// Every data row of the two main tests runs once on a catalogue file and once on a server; init()
// picks the location from the row's tag.
class TestCatalogueUndo : public QObject
{
    Q_OBJECT

public:
    // The kinds of edit run() makes; each must leave exactly one undo step, whose name
    // addEditRows() gives.
    enum class Edit {
        ComponentLimit,
        ComponentSwitch,
        TypeName,
        GradeComment,
        RatioLimit,
        AddType,
        AddGrade,
        AddComponent,
        AddRatio,
        DeleteType,
        DeleteGrade,
        DeleteComponent,
        DeleteRatio,
        AddFromMethod,
        ClearComponents,
        Duplicate,
        Import,
    };
    Q_ENUM(Edit)

private slots:
    void init();
    void cleanup();

    void undoAndRedoRestoreTheCatalogue_data();
    void undoAndRedoRestoreTheCatalogue();
    void undoOverAnotherProgramsChangeIsRefused_data();
    void undoOverAnotherProgramsChangeIsRefused();
    void newEditDropsTheStepsUndone();

private:
    void addEditRows();
    void run(Edit edit);
    // Every row of the four tables, every column, in key order.
    QStringList dump() const;
    qint64 trailSize() const;
    void locateComponent(const QString &name);

    // Holds the file the Import edit writes and reads back.
    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<LocatedCatalogue> m_catalogue;
    std::unique_ptr<TDBModule> m_module;
    std::unique_ptr<CatalogueUndo> m_undo;
    std::unique_ptr<CatalogueController> m_commands;
    // Keys of the rows init() inserts: the current type and grade, and the two components the
    // ratio joins.
    int m_type = 0;
    int m_grade = 0;
    int m_benzene = 0;
    int m_toluene = 0;
};

void TestCatalogueUndo::init()
{
    // A test without data rows has no tag and runs on a file; otherwise the tag starts with the
    // location that addEditRows() or the refusal rows put in front of it.
    const QString location =
        QTest::currentDataTag() && QString::fromLatin1(QTest::currentDataTag()).startsWith("server")
            ? LocatedCatalogue::server()
            : LocatedCatalogue::file();
    // A location that cannot be reached skips the row instead of failing it.
    if (const QString reason = LocatedCatalogue::unavailable(location); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_catalogue = std::make_unique<LocatedCatalogue>(location);
    m_module = std::make_unique<TDBModule>(m_catalogue->path());
    // The catalogue the undo names quote: type «Бензины», grade «К2» with Бензол and Толуол, one
    // Бензол/Толуол ratio with 0.5 and 2.25, plus grade «К3» and type «Дизель» so that deletes
    // leave other rows to compare.
    m_type = m_module->InsertTheme(QStringLiteral("Бензины"), QStringLiteral("АИ"));
    m_grade = m_module->InsertMix(QStringLiteral("К2"), QStringLiteral("летний"), m_type);
    m_benzene = m_module->InsertComponent(m_grade, 0, 6, QStringLiteral("Бензол"),
                                          QStringLiteral("Бензол"), false, false);
    m_toluene = m_module->InsertComponent(m_grade, 1.5, 3, QStringLiteral("Толуол"),
                                          QStringLiteral("Толуол"), false, false);
    storeOf(*m_module).addRatio({0, m_grade, m_benzene, m_toluene, 0.5, 2.25, false});
    const int other = m_module->InsertMix(QStringLiteral("К3"), {}, m_type);
    m_module->InsertComponent(other, 0, 1, QStringLiteral("Ксилол"), {}, true, false);
    m_module->InsertTheme(QStringLiteral("Дизель"), {});
    // Requerying and locating make «Бензины» and «К2» current; the page commands and the plain
    // table edits in run() act on these rows.
    ThemeTable(*m_module).requery();
    QVERIFY(ThemeTable(*m_module).locate(QStringLiteral("Theme"), m_type));
    QVERIFY(MixTable(*m_module).locate(QStringLiteral("Mix"), m_grade));
    // The undo is made only after the setup inserts, so none of them is a step: after one undo,
    // undoAndRedoRestoreTheCatalogue finds nothing left to undo.
    m_undo = std::make_unique<CatalogueUndo>(storeOf(*m_module));
    m_commands = std::make_unique<CatalogueController>(*m_module, *m_undo, m_dialogs);
}

void TestCatalogueUndo::cleanup()
{
    // A box shown with no expectation or answer for it fails the case here, after the test body.
    QCOMPARE(m_dialogs.unexpected.size(), 0);
    // Reset in the reverse order of making: the controller holds the module and the undo, the undo
    // holds the module's store, and the module holds the catalogue's path.
    m_commands.reset();
    m_undo.reset();
    m_module.reset();
    m_catalogue.reset();
    m_dialogs.clear();
}

QStringList TestCatalogueUndo::dump() const
{
    // Reads through a connection of its own, so the dump is what the catalogue holds, not what the
    // module's tables show.
    RawConnection raw(m_catalogue->path());
    QStringList rows;
    for (const auto &[table, key] :
         {std::pair{"Themes", "Theme"}, std::pair{"Mixs", "Mix"},
          std::pair{"Components", "Component"}, std::pair{"Divides", "Divide"}}) {
        QSqlQuery query(raw.db());
        // Ordering by key makes two dumps of the same content equal line by line, and rows that
        // come back under other keys differ.
        if (!query.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                            .arg(QLatin1String(table), QLatin1String(key))))
            qFatal("dump of %s failed", table);
        while (query.next()) {
            QStringList values{QLatin1String(table)};
            for (int i = 0; i < query.record().count(); ++i)
                values << query.record().fieldName(i).toLower() + QLatin1Char('=')
                              + (query.isNull(i) ? QStringLiteral("NULL")
                                                 : query.value(i).toString());
            rows << values.join(QLatin1Char(' '));
        }
    }
    return rows;
}

qint64 TestCatalogueUndo::trailSize() const
{
    // The trail's length with both filters empty; the tests compare it before and after an undo to
    // see whether the undo wrote anything.
    return m_module->Store().history({}, {}).size();
}

void TestCatalogueUndo::locateComponent(const QString &name)
{
    QVERIFY(ComponentTable(*m_module).locate(QStringLiteral("Name"), name));
}

void TestCatalogueUndo::addEditRows()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("name");
    // Each edit becomes two rows, tagged "<location>: <tag>", one for a file and one for a server.
    const auto row = [](const char *tag, Edit edit, const QString &name) {
        for (const QString &location : {LocatedCatalogue::file(), LocatedCatalogue::server()})
            QTest::addRow("%s: %s", qPrintable(location), tag) << edit << name;
    };
    // An expected undo name: the field's label, the row, then the old and the new value, with a
    // decimal comma (5.25 is written 5,25).
    row("component limit", Edit::ComponentLimit, QStringLiteral("Максимал. Бензол 6 → 5,25"));
    row("component switch", Edit::ComponentSwitch, QStringLiteral("Выкл. Толуол нет → да"));
    row("type name", Edit::TypeName, QStringLiteral("Наименование Бензины → Бензины-2"));
    row("grade comment", Edit::GradeComment, QStringLiteral("Описание К2 летний → зимний"));
    row("ratio limit", Edit::RatioLimit, QStringLiteral("Минимал. Бензол/Толуол 0,5 → 0,75"));
    row("add type", Edit::AddType, QStringLiteral("Добавление типа «Новый»"));
    // run() queues no name for a grade or a component, so these names are the ones the controller
    // gives itself.
    row("add grade", Edit::AddGrade, QStringLiteral("Добавление сорта «3»"));
    row("add component", Edit::AddComponent, QStringLiteral("Добавление компонента «3»"));
    row("add ratio", Edit::AddRatio, QStringLiteral("Добавление соотношения"));
    row("delete type", Edit::DeleteType, QStringLiteral("Удаление типа «Бензины»"));
    row("delete grade", Edit::DeleteGrade, QStringLiteral("Удаление сорта «К2»"));
    row("delete component", Edit::DeleteComponent, QStringLiteral("Удаление компонента «Бензол»"));
    row("delete ratio", Edit::DeleteRatio, QStringLiteral("Удаление соотношения «Бензол/Толуол»"));
    row("add from method", Edit::AddFromMethod, QStringLiteral("Добавление компонентов из метода"));
    row("clear components", Edit::ClearComponents,
        QStringLiteral("Удаление всех компонентов сорта «К2»"));
    row("duplicate", Edit::Duplicate, QStringLiteral("Дублирование типа «Бензины» в «Копия»"));
    row("import", Edit::Import, QStringLiteral("Импорт типа из «types.xml»"));
}

// Makes one edit on the current rows, queuing the answers its boxes ask for; a failed QVERIFY here
// leaves run() only, so each caller checks currentTestFailed() afterwards.
void TestCatalogueUndo::run(Edit edit)
{
    TDBModule &m = *m_module;
    CatalogueController &c = *m_commands;
    switch (edit) {
    case Edit::ComponentLimit:
        locateComponent(QStringLiteral("Бензол"));
        // Table edits go through edit, setValue and post on the located row, the path the window's
        // grids take.
        ComponentTable(m).edit();
        ComponentTable(m).setValue(QStringLiteral("MaxConc"), 5.25);
        QVERIFY(ComponentTable(m).post());
        break;
    case Edit::ComponentSwitch:
        locateComponent(QStringLiteral("Толуол"));
        ComponentTable(m).edit();
        ComponentTable(m).setValue(QStringLiteral("Enabled"), true);
        // Stored by leaving the row, as the grid stores it.
        QVERIFY(ComponentTable(m).first());
        break;
    case Edit::TypeName:
        ThemeTable(m).edit();
        ThemeTable(m).setValue(QStringLiteral("Name"), QStringLiteral("Бензины-2"));
        QVERIFY(ThemeTable(m).post());
        break;
    case Edit::GradeComment:
        MixTable(m).edit();
        MixTable(m).setValue(QStringLiteral("Comment"), QStringLiteral("зимний"));
        QVERIFY(MixTable(m).post());
        break;
    case Edit::RatioLimit:
        // «К2» holds a single ratio, so the current ratio row is the one init() added.
        DivideTable(m).edit();
        DivideTable(m).setValue(QStringLiteral("MinConc"), 0.75);
        QVERIFY(DivideTable(m).post());
        break;
    case Edit::AddType:
        m_dialogs.inputAnswers.enqueue(QStringLiteral("Новый"));
        c.addRecord(CatalogueController::TypesPage);
        break;
    case Edit::AddGrade:
        c.addRecord(CatalogueController::GradesPage);
        break;
    case Edit::AddComponent:
        c.addRecord(CatalogueController::ComponentsPage);
        break;
    case Edit::AddRatio:
        // The reverse of the Бензол/Толуол pair init() added, so a second ratio of the same two
        // components is made.
        QVERIFY(c.addRatio(m_toluene, m_benzene));
        break;
    case Edit::DeleteType:
        // Every delete first asks for confirmation; a queued true lets it go on.
        m_dialogs.confirmAnswers.enqueue(true);
        c.deleteRecord(CatalogueController::TypesPage);
        break;
    case Edit::DeleteGrade:
        m_dialogs.confirmAnswers.enqueue(true);
        c.deleteRecord(CatalogueController::GradesPage);
        break;
    case Edit::DeleteComponent:
        // Its ratio goes with it, and comes back with it.
        locateComponent(QStringLiteral("Бензол"));
        m_dialogs.confirmAnswers.enqueue(true);
        c.deleteRecord(CatalogueController::ComponentsPage);
        break;
    case Edit::DeleteRatio:
        m_dialogs.confirmAnswers.enqueue(true);
        c.deleteRecord(CatalogueController::RatiosPage);
        break;
    case Edit::AddFromMethod:
        m_dialogs.confirmAnswers.enqueue(true);
        // Бензол is already in the grade, Метан and Этан are not, and Арены is a group: the step
        // adds what the method brings and its undo removes it all.
        c.addFromMethod({QStringLiteral("Бензол"), QStringLiteral("Метан"), QStringLiteral("Этан")},
                        {QStringLiteral("Арены")});
        break;
    case Edit::ClearComponents:
        m_dialogs.confirmAnswers.enqueue(true);
        c.deleteAllComponents();
        break;
    case Edit::Duplicate:
        m_dialogs.inputAnswers.enqueue(QStringLiteral("Копия"));
        c.duplicateType();
        break;
    case Edit::Import: {
        const QString file = m_dir.filePath(QStringLiteral("types.xml"));
        // The type is first exported to a file, so the import adds a second copy of «Бензины» that
        // the undo has to remove.
        storeOf(m).exportToFile({m_type}, file);
        m_dialogs.fileAnswers.enqueue(file);
        c.importType();
        break;
    }
    }
}

void TestCatalogueUndo::undoAndRedoRestoreTheCatalogue_data()
{
    addEditRows();
}

void TestCatalogueUndo::undoAndRedoRestoreTheCatalogue()
{
    QFETCH(Edit, edit);
    QFETCH(QString, name);
    CatalogueUndo &steps = m_commands->undoSteps();
    const QStringList original = dump();

    run(edit);
    // A failed QVERIFY in run() ends only run(); returning here keeps later checks from adding
    // failures.
    if (QTest::currentTestFailed())
        return;
    const QStringList edited = dump();
    // The edit must change the dump, or an undo that restores it would prove nothing.
    QVERIFY(edited != original);
    QVERIFY(steps.canUndo());
    QCOMPARE(steps.undoName(), name);

    const qint64 trail = trailSize();
    m_commands->undo();
    QCOMPARE(dump(), original);
    // Only the one step was recorded, so none is left to undo.
    QVERIFY(!steps.canUndo());
    QCOMPARE(steps.redoName(), name);
    // The undo is a change as any other: the trail records it.
    QVERIFY(trailSize() > trail);

    m_commands->redo();
    // Redo brings back the rows and the keys the edit made.
    QCOMPARE(dump(), edited);
    QCOMPARE(steps.undoName(), name);
    // A second undo, after the redo, must restore the catalogue just as the first did.
    m_commands->undo();
    QCOMPARE(dump(), original);
    QCOMPARE(m_dialogs.texts(Kind::Error), QStringList());
}

void TestCatalogueUndo::undoOverAnotherProgramsChangeIsRefused_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("other");
    // Tagged as in addEditRows(), one row for each location.
    const auto row = [](const char *tag, Edit edit, const char *other) {
        for (const QString &location : {LocatedCatalogue::file(), LocatedCatalogue::server()})
            QTest::addRow("%s: %s", qPrintable(location), tag) << edit << QString::fromUtf8(other);
    };
    // Each row pairs an edit with a change another connection makes after it, to rows the undo
    // would put back or remove.
    row("limit changed", Edit::ComponentLimit,
        "UPDATE Components SET MaxConc = 7 WHERE Name = 'Бензол'");
    row("limit's row deleted", Edit::ComponentLimit,
        "DELETE FROM Components WHERE Name = 'Бензол'");
    // Puts a component into the grade with the highest key, so removing that grade would take a
    // row the undo did not make.
    row("added grade filled", Edit::AddGrade,
        "INSERT INTO Components (Mix, Name, GostName) "
        "SELECT max(Mix), 'Чужой', 'Чужой' FROM Mixs");
    row("added type renamed", Edit::AddType,
        "UPDATE Themes SET Name = 'Чужое' WHERE Name = 'Новый'");
    // Deleting Толуол removes one of the two components the deleted ratio joins, so the ratio
    // cannot be put back.
    row("deleted ratio's divisor deleted", Edit::DeleteRatio,
        "DELETE FROM Components WHERE Name = 'Толуол'");
    // A row another program added beside the cleared ones is no conflict:
    // the undo puts the components back and leaves it; a grade it deleted is.
    row("cleared grade deleted", Edit::ClearComponents, "DELETE FROM Mixs WHERE Name = 'К2'");
}

void TestCatalogueUndo::undoOverAnotherProgramsChangeIsRefused()
{
    QFETCH(Edit, edit);
    QFETCH(QString, other);
    run(edit);
    if (QTest::currentTestFailed())
        return;
    {
        // The other change goes through a separate connection, opened and closed in this block, as
        // another program's would.
        RawConnection raw(m_catalogue->path());
        raw.exec(other);
    }
    const QStringList changedByOther = dump();
    const qint64 trail = trailSize();

    // A refusal must show one error box, announced before the undo.
    m_dialogs.expect(Kind::Error);
    m_commands->undo();
    QCOMPARE(m_dialogs.pendingExpectations(), 0);
    const QString message = m_dialogs.texts(Kind::Error).value(0);
    QVERIFY2(message.startsWith(QStringLiteral("Запись изменена")), qPrintable(message));
    // The catalogue keeps the other program's change and gets nothing from the undo.
    QCOMPARE(dump(), changedByOther);
    QCOMPARE(trailSize(), trail);
    // The step stays, to be undone once the other change is put right.
    QVERIFY(m_commands->undoSteps().canUndo());
}

void TestCatalogueUndo::newEditDropsTheStepsUndone()
{
    CatalogueUndo &steps = m_commands->undoSteps();
    // Two steps, the limit and then the comment; one undo leaves the comment to redo.
    run(Edit::ComponentLimit);
    run(Edit::GradeComment);
    m_commands->undo();
    QCOMPARE(steps.redoName(), QStringLiteral("Описание К2 летний → зимний"));
    // A new edit made after an undo drops the step waiting to be redone.
    run(Edit::TypeName);
    QVERIFY(!steps.canRedo());
    QCOMPARE(steps.undoName(), QStringLiteral("Наименование Бензины → Бензины-2"));
    m_commands->undo();
    // Reverse order: the limit comes next.
    QCOMPARE(steps.undoName(), QStringLiteral("Максимал. Бензол 6 → 5,25"));
    m_commands->undo();
    QVERIFY(!steps.canUndo());
    locateComponent(QStringLiteral("Бензол"));
    // Both undos reached the catalogue: Бензол's limit, 5.25 after run(), is 6 again.
    QCOMPARE(ComponentTable(*m_module).asDouble(QStringLiteral("MaxConc")), 6.0);
}

QTEST_MAIN(TestCatalogueUndo)
#include "test_catalogueundo.moc"
