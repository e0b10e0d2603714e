// The window's status bar names the catalogue and its revision; the background
// quick_check finds a damaged page, and the window says so plainly.
#include "cataloguecheck.h"
#include "cataloguedamage.h"
#include "cataloguerevision.h"
#include "moduletables.h"
#include "storeconnection.h"
#include "windowfixture.h"

#include <QSignalSpy>
#include <QTest>

class TestCatalogueStatus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useTestSettings(); }
    void statusNamesRevision();
    void damagedCatalogueSaid();
};

void TestCatalogueStatus::statusNamesRevision()
{
    WindowFixture fixture;
    // A lambda rather than a fixed string, so every call reads the revision again. After the post
    // below, the same call gives the new revision. It assumes CatalogueRevision::read yields a
    // value, because the result is dereferenced without a check.
    const auto expected = [&] {
        return QStringLiteral("Каталог: velmarbase2.db, ревизия %1")
            .arg(*CatalogueRevision::read(moduleConnection(*fixture.db)));
    };
    QCOMPARE(fixture.form->CatalogueStatusText(), expected());
    // The text before the edit is kept so the test can prove that it changed. Without this, both
    // comparisons could pass on a revision that never moved.
    const QString before = fixture.form->CatalogueStatusText();

    // An edit stored through the grid's result set: the note follows once the
    // event loop has run.
    ThemeTable(*fixture.db).setValue(QStringLiteral("Comment"), QStringLiteral("правка"));
    QVERIFY(ThemeTable(*fixture.db).post());
    // The status note is updated only once the event loop runs. Comparing before this call would
    // compare the old text.
    QCoreApplication::processEvents();
    QCOMPARE(fixture.form->CatalogueStatusText(), expected());
    // This guards against a vacuous pass where the revision, and so the text, stayed the same.
    QVERIFY(fixture.form->CatalogueStatusText() != before);
}

void TestCatalogueStatus::damagedCatalogueSaid()
{
    WindowFixture fixture;
    const QString path = fixture.db->databasePath();
    {
        BackgroundCatalogueCheck sound(path);
        QSignalSpy spy(&sound, &BackgroundCatalogueCheck::finished);
        sound.start();
        // Waits up to 60000 ms for finished. A timeout returns false and fails the test.
        QVERIFY(spy.wait(60000));
        // The first signal argument is the problem text. Empty on the undamaged file, it shows
        // that the non-empty result later comes from the damage alone.
        QCOMPARE(spy.at(0).at(0).toString(), QString());
    }

    // Damages the catalogue file on disk between the two checks, through its Components table.
    CatalogueDamage::overwriteLastLeaf(path, QStringLiteral("Components"));
    BackgroundCatalogueCheck check(path);
    QSignalSpy spy(&check, &BackgroundCatalogueCheck::finished);
    check.start();
    QVERIFY(spy.wait(60000));
    const QString problem = spy.at(0).at(0).toString();
    QVERIFY(!problem.isEmpty());

    // The expectation is registered before the call, so the scripted dialog can match it. The zero
    // pending count afterwards proves the error was shown.
    fixture.dialogs.expect(ScriptedDialogs::Kind::Error,
                           QStringLiteral("Каталог %1 повреждён").arg(path));
    fixture.form->CatalogueDamaged(problem);
    QCOMPARE(fixture.dialogs.pendingExpectations(), 0);
    // The check's problem text reaches the operator unchanged, as the last error detail.
    QCOMPARE(fixture.dialogs.errorDetails().last(), problem);
    QCOMPARE(fixture.form->CatalogueStatusText(),
             QStringLiteral("Каталог velmarbase2.db повреждён"));
}

QTEST_MAIN(TestCatalogueStatus)
#include "test_cataloguestatus.moc"
