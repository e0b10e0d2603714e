// The model a view keeps in front of its real one: detached it shows the
// columns and titles but no rows and passes on none of the real model's
// changes; attached again it shows the real model as it then is. Watched by
// QAbstractItemModelTester throughout.
#include "detachablemodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

namespace {

// Builds a model with the given number of rows and three columns, owned by parent. Each cell reads
// "row:column", so cell (3,1) reads "3:1". The third heading has a line break, so header text can
// be compared exactly.
QStandardItemModel *table(int rows, QObject *parent)
{
    auto *model = new QStandardItemModel(rows, 3, parent);
    model->setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Наименование"),
                                      QStringLiteral("Концентрация\nМинимал.")});
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 3; ++c)
            model->setItem(r, c, new QStandardItem(QStringLiteral("%1:%2").arg(r).arg(c)));
    return model;
}

} // namespace

class TestDetachableModel : public QObject
{
    Q_OBJECT

private slots:
    void detachedShowsColumnsButNoRows();
    void changesWhileDetachedShowOnAttach_data();
    void changesWhileDetachedShowOnAttach();
    void attachedPassesChangesOn();
    void sourceGoneWhileDetached();
};

void TestDetachableModel::detachedShowsColumnsButNoRows()
{
    QObject owner;
    QStandardItemModel *source = table(4, &owner);
    DetachableModel model(source);
    // In Fatal mode, any break of the item-model contract during detach or attach stops the test
    // at once.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QCOMPARE(model.rowCount(), 4);

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.detach();
    model.detach(); // twice is once
    // Only the first detach resets the view. The second finds the model already detached and emits
    // nothing.
    QCOMPARE(resets.count(), 1);
    QVERIFY(!model.isAttached());
    QCOMPARE(model.rowCount(), 0);
    // While detached, the model keeps the source's three columns and their headings but reports no
    // rows, so no index is valid.
    QCOMPARE(model.columnCount(), 3);
    QVERIFY(!model.index(0, 0).isValid());
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(),
             QStringLiteral("Концентрация\nМинимал."));
    // Column 3 is past the three columns, so there is no heading to give.
    QVERIFY(!model.headerData(3, Qt::Horizontal).isValid());

    model.attach();
    QCOMPARE(resets.count(), 2);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.index(3, 1).data().toString(), QStringLiteral("3:1"));
}

void TestDetachableModel::changesWhileDetachedShowOnAttach_data()
{
    // Each change code picks a branch of the switch below. rowsAfter counts from the four rows of
    // table(4): 4 + 2 inserted = 6, 4 − 3 removed = 1, setRowCount(0) leaves 0, and an edited cell
    // keeps 4.
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("rowsAfter");
    QTest::newRow("rows added") << 0 << 6;
    QTest::newRow("rows removed") << 1 << 1;
    QTest::newRow("reset to nothing") << 2 << 0;
    QTest::newRow("cell changed") << 3 << 4;
}

void TestDetachableModel::changesWhileDetachedShowOnAttach()
{
    QFETCH(int, change);
    QFETCH(int, rowsAfter);
    QObject owner;
    QStandardItemModel *source = table(4, &owner);
    DetachableModel model(source);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.detach();

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    switch (change) {
    case 0:
        source->insertRows(1, 2);
        break;
    case 1:
        source->removeRows(0, 3);
        break;
    case 2:
        source->setRowCount(0);
        break;
    default:
        source->setData(source->index(2, 1), QStringLiteral("новое"));
        break;
    }
    // Nothing reaches the view meanwhile.
    QCOMPARE(inserted.count() + removed.count() + changed.count() + resets.count(), 0);
    QCOMPARE(model.rowCount(), 0);

    // Attaching shows the source as it is now, one reset after the changes, not the state it had
    // when detached.
    model.attach();
    QCOMPARE(model.rowCount(), rowsAfter);
    // Only the edit case checks a cell, and it reads the new text through the reattached model.
    if (change == 3)
        QCOMPARE(model.index(2, 1).data().toString(), QStringLiteral("новое"));
}

void TestDetachableModel::attachedPassesChangesOn()
{
    QObject owner;
    QStandardItemModel *source = table(2, &owner);
    DetachableModel model(source);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A detach and attach cycle comes first, so the checks below prove that attaching again
    // reconnects the source's signals.
    model.detach();
    model.attach();
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // appendRow gives one rowsInserted and setData gives one dataChanged. Each is passed on
    // exactly once, as the counts show.
    source->appendRow(
        {new QStandardItem(QStringLiteral("x")), new QStandardItem, new QStandardItem});
    source->setData(source->index(0, 0), QStringLiteral("y"));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.rowCount(), 3);
    // Edits through the view reach the real model.
    QVERIFY(model.setData(model.index(1, 1), QStringLiteral("z")));
    QCOMPARE(source->index(1, 1).data().toString(), QStringLiteral("z"));
}

void TestDetachableModel::sourceGoneWhileDetached()
{
    // The source has no parent because the test deletes it itself while the model is detached.
    auto *source = table(3, nullptr);
    DetachableModel model(source);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.detach();
    delete source;
    // With the source deleted, even a detached model has no heading to give for column 0.
    QVERIFY(!model.headerData(0, Qt::Horizontal).isValid());
    // Attaching to a deleted source leaves a model with zero rows and zero columns, and the tester
    // stays satisfied.
    model.attach();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
}

QTEST_GUILESS_MAIN(TestDetachableModel)
#include "test_detachablemodel.moc"
