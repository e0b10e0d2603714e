// The window's commands without a window: the identification and catalogue
// controllers on a real catalogue, with real chromatogram files, every box
// through ScriptedDialogs. Every case runs on a catalogue file and on a
// catalogue on a PostgreSQL server.
#include "cataloguecontroller.h"
#include "chromwriter.h"
#include "identificationcontroller.h"
#include "locatedcatalogue.h"
#include "moduletables.h"
#include "rawconnection.h"
#include "recordfields.h"
#include "scripteddialogs.h"
#include "storeconnection.h"
#include "tchrommodule.h"
#include "tdbmodule.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ChromWriter;
using Kind = ScriptedDialogs::Kind;

// Runs every case once per location from initTestCase_data(); init() builds a fresh catalogue for
// each.
class TestControllers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void init();
    void cleanup();

    void openAndIdentify();
    void unusableChromatogramIsShownAndKeepsTheResults();
    void failedIdentificationIsShown();
    void addFromMethodAllOrNothing_data();
    void addFromMethodAllOrNothing();
    void standardTypeRefusesChanges();
    void readOnlyCatalogueRefusedOnce();
    void damagedImportChangesNothing();

private:
    QString writeChrom(const QByteArray &bytes);
    int componentCount() const;
    bool transactionOpen() const;

    // Holds the chromatogram files writeChrom() writes.
    QTemporaryDir m_dir;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<LocatedCatalogue> m_catalogue;
    std::unique_ptr<TDBModule> m_module;
    std::unique_ptr<TChromModule> m_chrom;
    std::unique_ptr<IdentificationSession> m_session;
    std::unique_ptr<IdentificationController> m_identification;
    std::unique_ptr<CatalogueUndo> m_undo;
    std::unique_ptr<CatalogueController> m_commands;
    // Read by the rule init() gives the controller; a test sets it to make the current type count
    // as standard.
    bool m_standard = false;
    int m_grade = 0;
};

namespace {

// "A" at 8 and "B" at 2 in source 1.
QByteArray sampleChrom()
{
    MethodImage method;
    method.addComp(QStringLiteral("A"));
    method.addComp(QStringLiteral("B"));
    ChromImage image;
    image.setMethod(method);
    image.addIdent(0, 8, 8, 8, 8);
    image.addIdent(1, 2, 2, 2, 2);
    SetRecordText(image.header.szNameMan, QStringLiteral("Петрова"));
    image.syncCounts();
    return image.write();
}

} // namespace

void TestControllers::initTestCase_data()
{
    // Gives every case the global location column that init() fetches.
    LocatedCatalogue::addLocations();
}

void TestControllers::init()
{
    QFETCH_GLOBAL(QString, location);
    if (const QString reason = LocatedCatalogue::unavailable(location); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_catalogue = std::make_unique<LocatedCatalogue>(location);
    m_module = std::make_unique<TDBModule>(m_catalogue->path());
    m_chrom = std::make_unique<TChromModule>();
    const int type = m_module->InsertTheme(QStringLiteral("Бензины"), {});
    // Both grades match the chromatogram; the second is the closer.
    const int far = m_module->InsertMix(QStringLiteral("Далёкий"), {}, type);
    m_module->InsertComponent(far, 0, 10, QStringLiteral("A"), QStringLiteral("A"), false, false);
    m_module->InsertComponent(far, 0, 8, QStringLiteral("B"), QStringLiteral("B"), false, false);
    m_grade = m_module->InsertMix(QStringLiteral("Близкий"), {}, type);
    m_module->InsertComponent(m_grade, 6, 10, QStringLiteral("A"), QStringLiteral("A"), false,
                              false);
    m_module->InsertComponent(m_grade, 1, 3, QStringLiteral("B"), QStringLiteral("B"), false,
                              false);
    ThemeTable(*m_module).requery();
    QVERIFY(ThemeTable(*m_module).locate(QStringLiteral("Theme"), type));
    QVERIFY(MixTable(*m_module).locate(QStringLiteral("Mix"), m_grade));
    // Set back for each case, since the rule below reads this member.
    m_standard = false;
    m_session = std::make_unique<IdentificationSession>(*m_module, *m_chrom);
    m_identification = std::make_unique<IdentificationController>(*m_session, m_dialogs);
    m_undo = std::make_unique<CatalogueUndo>(storeOf(*m_module));
    m_commands = std::make_unique<CatalogueController>(*m_module, *m_undo, m_dialogs);
    // The lambda captures this, so each call reads m_standard as it is then, not as it was here.
    m_commands->setStandardTypeRule([this] { return m_standard; });
}

void TestControllers::cleanup()
{
    // A box that was shown but neither expected nor answered fails the case here.
    QCOMPARE(m_dialogs.unexpected.size(), 0);
    m_commands.reset();
    m_undo.reset();
    m_identification.reset();
    m_session.reset();
    m_chrom.reset();
    m_module.reset();
    m_catalogue.reset();
    m_dialogs.clear();
}

QString TestControllers::writeChrom(const QByteArray &bytes)
{
    // A static counter names each file anew across cases, so no case overwrites a file another
    // wrote in the same folder.
    static int files = 0;
    const QString path = m_dir.filePath(QStringLiteral("%1.chr").arg(++files));
    if (!writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

int TestControllers::componentCount() const
{
    // Counts through a separate connection, so the figure is what the catalogue holds and not what
    // the module's grid shows.
    RawConnection raw(m_catalogue->path());
    return raw.value(QStringLiteral("SELECT count(*) FROM Components")).toInt();
}

// Whether the module's connection was left inside a transaction. SQLite
// refuses a rollback outside one; a server only warns, so there the question
// is whether the connection holds a transaction that wrote, or one that
// failed and refuses every statement until it is rolled back.
bool TestControllers::transactionOpen() const
{
    QSqlDatabase db = moduleConnection(*m_module);
    if (!m_catalogue->isServer())
        return db.rollback();
    QSqlQuery query(db);
    // Open if the query fails, as it does inside a failed transaction, if it returns no row, or if
    // it finds a transaction id assigned.
    return !query.exec(QStringLiteral("SELECT pg_current_xact_id_if_assigned() IS NULL"))
           || !query.next() || !query.value(0).toBool();
}

void TestControllers::openAndIdentify()
{
    QSignalSpy changed(m_identification.get(), &IdentificationController::comparisonChanged);
    // Opens the sample with concentration number 2; identification then finds both grades.
    QVERIFY(m_identification->openChromatogram(writeChrom(sampleChrom()), 2));
    m_identification->identify();
    QCOMPARE(m_identification->closestGrade(), 2);
    QCOMPARE(m_module->ResultTable().count(), 2);
    m_identification->followCurrentGrade();
    // Following the current grade sends comparisonChanged once.
    QCOMPARE(changed.count(), 1);

    // Going to the grade of a result row.
    m_module->SetResultRow(0);
    // Row 0 holds «Далёкий», so going to its grade moves the grade table off «Близкий», located in
    // init().
    QVERIFY(m_identification->goToResultGrade());
    QCOMPARE(MixTable(*m_module).asString(QStringLiteral("Name")), QStringLiteral("Далёкий"));
}

void TestControllers::unusableChromatogramIsShownAndKeepsTheResults()
{
    QVERIFY(m_identification->openChromatogram(writeChrom(sampleChrom()), 1));
    m_identification->identify();
    const QByteArray whole = sampleChrom();

    m_dialogs.expect(Kind::Error);
    // Cutting four bytes off the end makes the file unusable: one error is shown, the earlier
    // results and closest grade stay, and the session's concentration number becomes 3.
    QVERIFY(!m_identification->openChromatogram(writeChrom(whole.left(whole.size() - 4)), 3));
    QCOMPARE(m_dialogs.pendingExpectations(), 0);
    QCOMPARE(m_module->ResultTable().count(), 2);
    QCOMPARE(m_identification->closestGrade(), 2);
    QCOMPARE(m_identification->session().concNumber(), 3);
}

void TestControllers::failedIdentificationIsShown()
{
    QVERIFY(m_identification->openChromatogram(writeChrom(sampleChrom()), 1));
    {
        RawConnection other(m_catalogue->path());
        // Renaming the table under the module makes the identification's reads fail.
        other.exec(QStringLiteral("ALTER TABLE Components RENAME TO Gone"));
    }
    m_dialogs.expect(Kind::Error);
    m_identification->identify();
    QCOMPARE(m_dialogs.pendingExpectations(), 0);
    // After the failure the grade table's controls are enabled again.
    QVERIFY(!MixTable(*m_module).controlsDisabled());
}

void TestControllers::addFromMethodAllOrNothing_data()
{
    QTest::addColumn<QStringList>("components");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<int>("added");

    QTest::newRow("all new") << QStringList{"Метан", "Этан"} << QStringList{"Арены"} << 3;
    // The catalogue refuses the group's empty name: the components added
    // before it go too.
    QTest::newRow("one refused") << QStringList{"Метан", "Этан"} << QStringList{""} << 0;
}

void TestControllers::addFromMethodAllOrNothing()
{
    QFETCH(QStringList, components);
    QFETCH(QStringList, groups);
    QFETCH(int, added);
    const int before = componentCount();

    m_dialogs.confirmAnswers.enqueue(true);
    // Only the refused case announces an error box; the confirmation is answered in both.
    if (added == 0)
        m_dialogs.expect(Kind::Error);
    m_commands->addFromMethod(components, groups);

    QCOMPARE(m_dialogs.pendingExpectations(), 0);
    QCOMPARE(componentCount(), before + added);
    // The module's component table shows the same count; its 2 are the two components of the
    // current grade.
    QCOMPARE(ComponentTable(*m_module).recordCount(), 2 + added);
    // All-or-nothing also means no transaction is left open, in either outcome.
    QVERIFY(!transactionOpen());
}

void TestControllers::standardTypeRefusesChanges()
{
    m_standard = true;
    const int before = componentCount();
    // Each refusal's warning is announced just before its command, with the reason the command
    // gives.
    m_dialogs.expect(Kind::Warning,
                     QStringLiteral("Разрешено добавление только в пользовательские типы"));
    m_commands->addRecord(CatalogueController::ComponentsPage);
    m_dialogs.expect(
        Kind::Warning,
        QStringLiteral("Разрешено удаление только в типах, добавленных пользователем"));
    m_commands->deleteRecord(CatalogueController::ComponentsPage);
    QCOMPARE(m_dialogs.pendingExpectations(), 0);
    // Neither refused command wrote a row.
    QCOMPARE(componentCount(), before);
}

void TestControllers::readOnlyCatalogueRefusedOnce()
{
    if (m_catalogue->isServer())
        QSKIP("file rights only: a server's refusal of a reader's edit is tested by "
              "test_catalogueroles");
    // A catalogue this user may not change: root may write any file, so the
    // module is opened on a copy in a folder without write rights only when
    // that takes effect.
    QFile::setPermissions(m_catalogue->path(), QFile::ReadOwner | QFile::ReadGroup);
    QFile::setPermissions(m_catalogue->folder(), QFile::ReadOwner | QFile::ExeOwner);
    auto readOnly = std::make_unique<TDBModule>(m_catalogue->path());
    // Whether the rights took effect; when they did not, the case ends skipped below.
    const bool effective = readOnly->IsReadOnly();
    CatalogueUndo undo(storeOf(*readOnly));
    CatalogueController commands(*readOnly, undo, m_dialogs);
    if (effective) {
        // The duplicate on a read-only catalogue must say so with one error, not one per row or
        // step.
        m_dialogs.expect(Kind::Error);
        commands.duplicateType();
        QCOMPARE(m_dialogs.pendingExpectations(), 0);
        QCOMPARE(m_dialogs.texts(Kind::Error).size(), 1);
    }
    // The module is closed and the rights given back before any skip, since QSKIP leaves the
    // function and the folder must stay writable.
    readOnly.reset();
    QFile::setPermissions(m_catalogue->folder(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(m_catalogue->path(), QFile::ReadOwner | QFile::WriteOwner);
    if (!effective)
        QSKIP("this user may write any file");
}

void TestControllers::damagedImportChangesNothing()
{
    const QString file = m_dir.filePath(QStringLiteral("broken.xml"));
    // The XML stops in the middle of an element, so reading it fails.
    QVERIFY(writeFile(file, "<USER><THEME><NAME>x</NAME>"));
    const int types = ThemeTable(*m_module).recordCount();
    m_dialogs.fileAnswers.enqueue(file);
    m_dialogs.expect(Kind::Error);
    m_commands->importType();
    QCOMPARE(m_dialogs.pendingExpectations(), 0);
    // Requeried so the count comes from the catalogue, not from the table as it was loaded before.
    ThemeTable(*m_module).requery();
    QCOMPARE(ThemeTable(*m_module).recordCount(), types);
}

QTEST_MAIN(TestControllers)
#include "test_controllers.moc"
