/*
 * Checks how AuditHistoryModel writes the "Изменения" column for one history entry. Each data row
 * gives an action, a table, one column, and an old and a new value that may each be absent.
 * changesText builds a single Entry from the row and loads it with setEntries. It then compares
 * text(0, Changes) with the expected string. The rows cover updates written as "old → new",
 * inserts and deletes that have only one side, empty and null values, a lower-case key, and
 * columns or tables that keep their raw schema name.
 */
#include "audithistorymodel.h"

#include <QTest>

// The «Изменения» column of the change history: columns under the grids'
// headings, flags as the grids' boxes read, numbers with the decimal comma.
class TestAuditHistoryModel : public QObject
{
    Q_OBJECT
private slots:
    void changesText_data();
    void changesText();
};

void TestAuditHistoryModel::changesText_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("before"); // invalid: none (an insert)
    QTest::addColumn<QVariant>("after");  // invalid: none (a delete)
    QTest::addColumn<QString>("expected");

    QTest::newRow("component limit")
        << "UPDATE"
        << "Components"
        << "MaxConc" << QVariant(3.2) << QVariant(97.5) << "Максимал.: 3,2 → 97,5";
    // The key arrives as "minconc" and still gets the Divides heading, so the column name is
    // matched without regard to case.
    QTest::newRow("ratio limit, server's lower-case key")
        << "UPDATE"
        << "Divides"
        << "minconc" << QVariant(0.5) << QVariant(0.75) << "Минимал.: 0,5 → 0,75";
    // The same column "Name" gets a different heading in Components and in Mixs, so the heading
    // lookup depends on the table as well as the column.
    QTest::newRow("component's name is the method's")
        << "UPDATE"
        << "Components"
        << "Name" << QVariant("Бензол") << QVariant("Толуол")
        << "Наименование(в методе): Бензол → Толуол";
    QTest::newRow("grade's name") << "UPDATE"
                                  << "Mixs"
                                  << "Name" << QVariant("К2") << QVariant("К3")
                                  << "Наименование: К2 → К3";
    QTest::newRow("switched off") << "UPDATE"
                                  << "Components"
                                  << "Enabled" << QVariant(0) << QVariant(1) << "Выкл.: нет → да";
    // An insert has no old value, so only the new value follows the heading and no arrow is
    // written.
    QTest::newRow("added group") << "INSERT"
                                 << "Components"
                                 << "IsGroup" << QVariant() << QVariant(1) << "Группа: да";
    QTest::newRow("deleted comment")
        << "DELETE"
        << "Themes"
        << "Comment" << QVariant("летний") << QVariant() << "Описание: летний";
    // An empty string is written as nothing, which leaves two spaces between the colon and the
    // arrow.
    QTest::newRow("empty value") << "UPDATE"
                                 << "Mixs"
                                 << "Comment" << QVariant(QString()) << QVariant("зимний")
                                 << "Описание:  → зимний";
    // This QVariant has a type but no value. It shows as a dash, while the empty string in the row
    // above shows as nothing.
    QTest::newRow("null flag") << "UPDATE"
                               << "Themes"
                               << "GostTheme" << QVariant(QMetaType(QMetaType::Int)) << QVariant(1)
                               << "Польз.: — → да";
    QTest::newRow("a column no grid shows keeps its name")
        << "UPDATE"
        << "Divides"
        << "Weight" << QVariant(1) << QVariant(2) << "Weight: 1 → 2";
    // The Enabled flag of Components reads "Выкл.: нет → да", but an UPGRADE of Catalogue keeps
    // the raw name and the raw 0 → 1.
    QTest::newRow("catalogue upgrade keeps the schema's names")
        << "UPGRADE"
        << "Catalogue"
        << "Enabled" << QVariant(0) << QVariant(1) << "Enabled: 0 → 1";
}

void TestAuditHistoryModel::changesText()
{
    QFETCH(QString, action);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QVariant, before);
    QFETCH(QVariant, after);
    QFETCH(QString, expected);

    // Only the action, table and value maps change between rows. The id, time stamp and key are
    // fixed filler.
    AuditHistory::Entry entry;
    entry.id = 1;
    entry.changedAt = QStringLiteral("2026-12-14T06:00:00.000Z");
    entry.action = action;
    entry.table = table;
    entry.key = 7;
    // An invalid QVariant means that side is absent, so the map stays empty. The "null flag" row
    // passes a valid QVariant with no value, and it reaches the model as an entry in the map.
    if (before.isValid())
        entry.oldValues = AuditHistory::Values{{column, before}};
    if (after.isValid())
        entry.newValues = AuditHistory::Values{{column, after}};
    AuditHistoryModel model;
    model.setEntries({entry});
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.text(0, AuditHistoryModel::Changes), expected);
}

QTEST_GUILESS_MAIN(TestAuditHistoryModel)
#include "test_audithistorymodel.moc"
