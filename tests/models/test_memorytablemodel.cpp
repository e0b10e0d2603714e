// Table models over the identification's memory tables, watched by
// QAbstractItemModelTester, while the database module compares a chromatogram
// with the grades of a type in a real catalogue.
#include "memorytablemodel.h"
#include "moduletables.h"
#include "refusededits.h"
#include "scripteddialogs.h"
#include "sqlstatement.h"
#include "storeconnection.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using Kind = CellFormat::Kind;

class TestMemoryTableModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void followsTheComparison();
    void suspendedTableIsOneReset();
    void inPlaceChangesReachTheView();
    void formatsAndHeaders();
    void modelGoneBeforeTheTable();

private:
    void setChromatogram(const std::vector<InMixRow> &rows, const QStringList &method);

    // init rebuilds the catalogue, the module and the three models before each test function.
    // cleanup destroys them again.
    std::unique_ptr<TempCatalogue> m_catalogue;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TDBModule> m_db;
    std::unique_ptr<MemoryTableModel<InMixRow>> m_inMix;
    std::unique_ptr<MemoryTableModel<InDBRow>> m_inDB;
    std::unique_ptr<MemoryTableModel<ResultRow>> m_results;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
};

// One type with the grades Первый (A 0..10, B 0..8), Второй (A 6..10) and
// Третий (A 9..10, ratio A/B 2..6).
void TestMemoryTableModel::init()
{
    // A new temporary catalogue for every test function, so the grades below are the only data in
    // it.
    m_catalogue = std::make_unique<TempCatalogue>();
    m_db = std::make_unique<TDBModule>(m_catalogue->path());
    showRefusedEdits(*m_db, m_dialogs);
    const int theme = m_db->InsertTheme(QStringLiteral("Бензины"), {});
    const int first = m_db->InsertMix(QStringLiteral("Первый"), {}, theme);
    m_db->InsertComponent(first, 0, 10, QStringLiteral("A"), QStringLiteral("ГОСТ A"), false,
                          false);
    m_db->InsertComponent(first, 0, 8, QStringLiteral("B"), QStringLiteral("ГОСТ B"), false, false);
    const int second = m_db->InsertMix(QStringLiteral("Второй"), {}, theme);
    m_db->InsertComponent(second, 6, 10, QStringLiteral("A"), QStringLiteral("ГОСТ A"), false,
                          false);
    const int third = m_db->InsertMix(QStringLiteral("Третий"), {}, theme);
    const int a = m_db->InsertComponent(third, 9, 10, QStringLiteral("A"), QStringLiteral("ГОСТ A"),
                                        false, false);
    const int b = m_db->InsertComponent(third, 0, 1, QStringLiteral("B"), QStringLiteral("ГОСТ B"),
                                        true, false);
    // The A/B ratio of Третий goes straight into Divides through SQL. It is keyed by the component
    // ids returned above, with bounds 2 and 6.
    SqlStatement::execute(
        moduleConnection(*m_db),
        QStringLiteral("INSERT INTO Divides (CompIndex1,CompIndex2,Mix,MinConc,"
                       "MaxConc) VALUES (:A,:B,:Mix,2,6)"),
        {{QStringLiteral("A"), a}, {QStringLiteral("B"), b}, {QStringLiteral("Mix"), third}});
    // Re-reads the type list after the inserts above.
    ThemeTable(*m_db).requery();

    // Each column is a heading with a display kind, plus a getter on the row. The RowNumber column
    // has no getter: its value is the 1-based position of the row.
    m_inMix = std::make_unique<MemoryTableModel<InMixRow>>(
        m_db->InMix(),
        std::vector<MemoryTableModel<InMixRow>::Column>{
            {{"№", Kind::RowNumber}, {}},
            {{"Наименование"}, [](const InMixRow &r) { return QVariant(r.Name); }},
            {{"Концентрация", Kind::Number}, [](const InMixRow &r) { return QVariant(r.Conc); }},
            {{"Группа", Kind::CheckBox}, [](const InMixRow &r) { return QVariant(r.Group); }},
        });
    m_inDB = std::make_unique<MemoryTableModel<InDBRow>>(
        m_db->InDB(),
        std::vector<MemoryTableModel<InDBRow>::Column>{
            {{"Наименование"}, [](const InDBRow &r) { return QVariant(r.Name); }},
            {{"В хроматограмме", Kind::Fixed, 3},
             [](const InDBRow &r) { return QVariant(r.Conc); }},
            {{"Концентрация|Минимал.", Kind::Number},
             [](const InDBRow &r) { return QVariant(r.Min); }},
            {{"Среднее", Kind::Number},
             [](const InDBRow &r) { return r.Average ? QVariant(*r.Average) : QVariant(); }},
            {{"Есть", Kind::CheckBox}, [](const InDBRow &r) { return QVariant(r.CompYes); }},
        });
    m_results = std::make_unique<MemoryTableModel<ResultRow>>(
        m_db->ResultTable(),
        std::vector<MemoryTableModel<ResultRow>::Column>{
            {{"№", Kind::Integer}, [](const ResultRow &r) { return QVariant(r.Number); }},
            {{"Наименование сорта"}, [](const ResultRow &r) { return QVariant(r.MixName); }},
            {{"СКО", Kind::Number}, [](const ResultRow &r) { return QVariant(r.ASS); }},
        });
    // One tester per model for the whole test. cleanup clears them before the models they watch.
    for (QAbstractItemModel *model : {static_cast<QAbstractItemModel *>(m_inMix.get()),
                                      static_cast<QAbstractItemModel *>(m_inDB.get()),
                                      static_cast<QAbstractItemModel *>(m_results.get())}) {
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Fatal));
    }
}

void TestMemoryTableModel::cleanup()
{
    // Tear-down runs against the dependencies. The testers watch the models, the models read the
    // module's tables, and the module works on the catalogue file.
    m_testers.clear();
    m_inMix.reset();
    m_inDB.reset();
    m_results.reset();
    m_db.reset();
    m_catalogue.reset();
}

// Fills the InMix table directly through the test access and then sets the method's component
// names. In the test data, the model hears only of the table change.
void TestMemoryTableModel::setChromatogram(const std::vector<InMixRow> &rows,
                                           const QStringList &method)
{
    ModuleTablesForTests::inMix(*m_db).assign(rows);
    m_db->SetMethodNames(MethodNames(method, {}));
}

void TestMemoryTableModel::followsTheComparison()
{
    QCOMPARE(m_inMix->rowCount(), 0);
    // The third row's own number field is 1, but its RowNumber cell reads "3", because that column
    // counts positions, not the field.
    setChromatogram({{1, "A", 8.5, false}, {2, "B", 2, false}, {1, "G", 0.125, true}}, {"A", "B"});
    QCOMPARE(m_inMix->rowCount(), 3);
    // 8.5 is shown with the decimal comma.
    QCOMPARE(m_inMix->index(0, 2).data().toString(), QStringLiteral("8,5"));
    QCOMPARE(m_inMix->index(2, 0).data().toString(), QStringLiteral("3"));
    // A true Group is reported as Checked through CheckStateRole, not as display text.
    QCOMPARE(m_inMix->index(2, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // A is 8.5, which lies inside 0..10 and 6..10 but not inside Третий's 9..10. The comparison
    // gives two grades, and only Первый and Второй appear.
    QCOMPARE(m_db->AllMixCompare(), 2);
    QCOMPARE(m_results->rowCount(), 2);
    QCOMPARE(m_results->index(0, 1).data().toString(), QStringLiteral("Первый"));
    QCOMPARE(m_results->index(1, 1).data().toString(), QStringLiteral("Второй"));
    // The СКО column is a Number, so its fractional value shows a comma.
    QVERIFY(m_results->index(1, 2).data().toString().contains(QLatin1Char(',')));

    // The grade compared last: its demands and verdicts.
    QCOMPARE(m_inDB->rowCount(), m_db->InDB().count());
    QVERIFY(m_inDB->rowCount() > 0);
    QCOMPARE(m_inDB->index(0, 0).data().toString(), m_db->InDB().at(0).Name);

    // Moves the result table to row 1 (Второй). PositionOnMix then moves the grade table to that
    // grade.
    m_db->SetResultRow(1);
    QCOMPARE(m_db->ResultTable().currentIndex(), 1);
    m_db->PositionOnMix();
    QCOMPARE(MixTable(*m_db).asString(QStringLiteral("Name")), QStringLiteral("Второй"));

    // Clearing the result table directly empties the model that shows it.
    ModuleTablesForTests::results(*m_db).clear();
    QCOMPARE(m_results->rowCount(), 0);
}

void TestMemoryTableModel::suspendedTableIsOneReset()
{
    QSignalSpy resets(m_inMix.get(), &QAbstractItemModel::modelReset);
    setChromatogram({{1, "A", 1, false}}, {"A"});
    QCOMPARE(resets.count(), 1);
    // The two DisableControls calls nest. Only the second EnableControls, the outer one, tells the
    // views anything.
    m_db->DisableControls();
    m_db->DisableControls();
    ModuleTablesForTests::inMix(*m_db).clear();
    ModuleTablesForTests::inMix(*m_db).append({1, "B", 2, false});
    ModuleTablesForTests::inMix(*m_db).append({2, "C", 3, false});
    // No reset is emitted while controls are disabled, however many changes the table goes
    // through.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(m_inMix->rowCount(), 1); // what the views were told
    // The row count stays as last reported, but the cell values are read from the table now, so
    // row 0 already shows B.
    QCOMPARE(m_inMix->index(0, 1).data().toString(), QStringLiteral("B"));
    m_db->EnableControls();
    QCOMPARE(resets.count(), 1);
    m_db->EnableControls();
    // The whole batch arrives as one reset, after which the model reports the table's two rows.
    QCOMPARE(resets.count(), 2);
    QCOMPARE(m_inMix->rowCount(), 2);

    // Shrinking under suspension: rows the table no longer has read empty.
    ModuleTablesForTests::inMix(*m_db).disableControls();
    ModuleTablesForTests::inMix(*m_db).clear();
    QCOMPARE(m_inMix->rowCount(), 2);
    // Row 1 is still reported but the table is empty, so the cell gives an invalid QVariant
    // instead of reading past the end.
    QCOMPARE(m_inMix->index(1, 1).data(), QVariant());
    ModuleTablesForTests::inMix(*m_db).enableControls();
    QCOMPARE(m_inMix->rowCount(), 0);
}

void TestMemoryTableModel::inPlaceChangesReachTheView()
{
    setChromatogram({{1, "A", 1, false}}, {"A"});
    QSignalSpy resets(m_inMix.get(), &QAbstractItemModel::modelReset);
    // Changing a row's field in place tells nobody. The explicit changed() call below is what
    // resets the view.
    ModuleTablesForTests::inMix(*m_db).at(0).Conc = 2.25;
    ModuleTablesForTests::inMix(*m_db).changed();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(m_inMix->index(0, 2).data().toString(), QStringLiteral("2,25"));

    // The table's own hook and the model's listener both hear of changes.
    int hooked = 0;
    // Setting the table's onChanged hook does not disconnect the model. The append below raises
    // the hook once and also reaches the model, which then has 2 rows.
    ModuleTablesForTests::inMix(*m_db).onChanged = [&] { ++hooked; };
    ModuleTablesForTests::inMix(*m_db).append({2, "B", 1, false});
    QCOMPARE(hooked, 1);
    QCOMPARE(m_inMix->rowCount(), 2);
}

void TestMemoryTableModel::formatsAndHeaders()
{
    QCOMPARE(m_inDB->headerData(2, Qt::Horizontal).toString(),
             QStringLiteral("Концентрация\nМинимал."));
    QCOMPARE(m_inDB->columnCount(), 5);
    InDBRow component;
    component.Name = QStringLiteral("A");
    component.Conc = 1.0 / 3;
    component.Min = 0.5;
    component.Average = 1.25;
    component.CompYes = true;
    InDBRow ratio;
    ratio.Name = QStringLiteral("A/B");
    // A ratio row has no Average and CompYes left false. Its cells show as empty and Unchecked.
    ratio.Divide = true;
    ModuleTablesForTests::inDB(*m_db).assign({component, ratio});
    QCOMPARE(m_inDB->index(0, 1).data().toString(), QStringLiteral("0,333"));
    QCOMPARE(m_inDB->index(0, 2).data().toString(), QStringLiteral("0,5"));
    QCOMPARE(m_inDB->index(0, 3).data().toString(), QStringLiteral("1,25"));
    QCOMPARE(m_inDB->index(1, 3).data().toString(), QString()); // no average for a ratio
    QCOMPARE(m_inDB->index(0, 4).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(m_inDB->index(1, 4).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // A check-box column gives no display text; its value is only in CheckStateRole.
    QCOMPARE(m_inDB->index(0, 4).data(), QVariant());
    // Memory-table cells are read-only, and there are no colour roles until setCellColours is
    // called.
    QVERIFY(!(m_inDB->flags(m_inDB->index(0, 0)) & Qt::ItemIsEditable));
    QCOMPARE(m_inDB->index(0, 0).data(Qt::BackgroundRole), QVariant());

    // The closest grade green, the window's way.
    m_inDB->setCellColours([this](int row, int) {
        return CellColours{QColor(), m_db->InDB().at(row).CompYes ? QColor(Qt::green) : QColor()};
    });
    QCOMPARE(m_inDB->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(),
             QColor(Qt::green));
    QCOMPARE(m_inDB->index(1, 0).data(Qt::ForegroundRole), QVariant());
}

void TestMemoryTableModel::modelGoneBeforeTheTable()
{
    // The tester goes first because it watches m_inMix. The table change that follows passes only
    // if destroying the model removed its listener from the table.
    m_testers.clear();
    m_inMix.reset();
    setChromatogram({{1, "A", 1, false}}, {"A"}); // no listener left behind
    QCOMPARE(m_db->InMix().count(), 1);
}

QTEST_GUILESS_MAIN(TestMemoryTableModel)
#include "test_memorytablemodel.moc"
