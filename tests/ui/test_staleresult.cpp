// The window's result against a catalogue that changes after it was computed:
// in this window through the grid, or by another program on the same file.
// The result pages say so, a report of the old result is never printed, and
// after F9 the window says what the command-line tool says.
#include "cataloguecolumns.h"
#include "cataloguegrid.h"
#include "cataloguegridmodel.h"
#include "chromwriter.h"
#include "identificationcontroller.h"
#include "moduletables.h"
#include "printcontroller.h"
#include "rawconnection.h"
#include "recordfields.h"
#include "reportinspect.h"
#include "stalebanner.h"
#include "windowfixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTabWidget>
#include <QTest>

using namespace ChromWriter;

namespace {

const QString petrol = QStringLiteral("Бензины тестовые");

// How the catalogue is changed while the window is open.
enum class Change { ThroughGrid, ByAnotherProgram };

struct Grades {
    int type = 0;
    int narrow = 0;
    int wide = 0;
};

// A type of two grades the chromatogram below (A 8, B 2) both matches:
// "Узкий" A 6-10, B 1-3; "Широкий" A 0-10.
Grades addPetrol(TDBModule &db)
{
    Grades g;
    g.type = db.InsertTheme(petrol, {});
    g.narrow = db.InsertMix(QStringLiteral("Узкий"), {}, g.type);
    db.InsertComponent(g.narrow, 6, 10, QStringLiteral("A"), QStringLiteral("Компонент А"), false,
                       false);
    db.InsertComponent(g.narrow, 1, 3, QStringLiteral("B"), QStringLiteral("Компонент Б"), false,
                       false);
    g.wide = db.InsertMix(QStringLiteral("Широкий"), {}, g.type);
    db.InsertComponent(g.wide, 0, 10, QStringLiteral("A"), QStringLiteral("Компонент А"), false,
                       false);
    ThemeTable(db).refresh();
    return g;
}

QString writeChrom(const QString &path)
{
    MethodImage method;
    method.addComp(QStringLiteral("A"));
    method.addComp(QStringLiteral("B"));
    ChromImage image;
    image.setMethod(method);
    SetRecordText(image.header.szProba, QStringLiteral("Партия 7"));
    image.signal = {std::vector<rec::Integer>(1000, 7)};
    image.addIdent(0, 8, 16, 24, 32);
    image.addIdent(1, 2, 4, 6, 8);
    image.syncCounts();
    if (!writeFile(path, image.write()))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The names of the matching grades of a result, in its order.
QStringList matchingNames(const IdentificationResult &result)
{
    QStringList names;
    for (const std::size_t i : result.matching)
        names << result.grades[i].name.trimmed();
    return names;
}

// The matching grades `velmarident identify` names for the file.
QStringList toolMatches(const QString &catalogue, const QString &chrom)
{
    QProcess tool;
    tool.start(QStringLiteral(VELMARIDENT_EXE),
               {QStringLiteral("--db"), catalogue, QStringLiteral("identify"),
                QStringLiteral("--type-name"), petrol, QStringLiteral("--json"), chrom});
    if (!tool.waitForFinished(60000))
        return {QStringLiteral("the tool did not finish")};
    // One JSON line per file.
    QStringList names;
    for (const QByteArray &text : tool.readAllStandardOutput().split('\n')) {
        const QJsonObject line = QJsonDocument::fromJson(text).object();
        for (const QJsonValue &grade : line.value(QStringLiteral("matches")).toArray())
            names << grade.toObject().value(QStringLiteral("grade")).toString().trimmed();
    }
    return names;
}

} // namespace

class TestStaleResult : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useTestSettings(); }
    void changedLimit_data();
    void changedLimit();
    void otherTypeChosen();
    void typesFollowAnotherProgram();

private:
    // Opens the chromatogram against the petrol type and presses F9.
    void identify(WindowFixture &f, const QString &chrom);
    static bool bannerShown(WindowFixture &f, const QString &text);
};

void TestStaleResult::identify(WindowFixture &f, const QString &chrom)
{
    f.selectType(petrol);
    QVERIFY(f.form->Identification().openChromatogram(chrom, 1));
    f.form->CalcActionExecute();
    QCoreApplication::processEvents();
}

bool TestStaleResult::bannerShown(WindowFixture &f, const QString &text)
{
    const QList<StaleBanner *> banners = f.form->findChildren<StaleBanner *>();
    if (banners.size() != 2)
        return false;
    for (const StaleBanner *banner : banners)
        if (banner->isHidden() || banner->text() != text)
            return false;
    return true;
}

void TestStaleResult::changedLimit_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("through the grid") << Change::ThroughGrid;
    QTest::newRow("by another program") << Change::ByAnotherProgram;
}

void TestStaleResult::changedLimit()
{
    QFETCH(Change, change);
    WindowFixture f;
    const Grades g = addPetrol(*f.db);
    const QString chrom = writeChrom(f.dir.filePath(QStringLiteral("petrol.chr")));
    identify(f, chrom);
    const IdentificationSession &session = f.form->Identification().session();
    QCOMPARE(matchingNames(session.result()), QStringList({"Узкий", "Широкий"}));
    QCOMPARE(session.result().typeName, petrol);
    QVERIFY(!session.isStale());
    for (const StaleBanner *banner : f.form->findChildren<StaleBanner *>())
        QVERIFY(banner->isHidden());
    const qint64 computed = *session.result().revision;

    // "Узкий" stops matching: A's maximum below the chromatogram's 8.
    if (change == Change::ThroughGrid) {
        QVERIFY(MixTable(*f.db).locate(CatalogueColumns::Mix, g.narrow));
        QVERIFY(ComponentTable(*f.db).locate(CatalogueColumns::Name, QStringLiteral("A")));
        CatalogueGridModel &model = WindowFixture::model(f.form->CompGrid());
        const QModelIndex cell = model.index(ComponentTable(*f.db).recNo() - 1,
                                             model.columnOf(QStringLiteral("MaxConc")));
        QVERIFY(model.setData(cell, 7.0, Qt::EditRole));
        if (ComponentTable(*f.db).state() != TResultSet::State::Browse)
            QVERIFY(ComponentTable(*f.db).post());
    } else {
        RawConnection other(f.db->databasePath());
        other.exec(QStringLiteral("UPDATE Components SET MaxConc=7 WHERE Mix=%1 AND Name='A'")
                       .arg(g.narrow));
        // The window sees it when it is activated again.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(f.form.get(), &activate);
    }
    QCoreApplication::processEvents();

    // (a) The result pages say the result is out of date; the list keeps it.
    QVERIFY(session.isStale());
    const qint64 now = *session.knownRevision();
    QVERIFY(now > computed);
    QVERIFY(bannerShown(f, QStringLiteral("Каталог изменён после расчёта (ревизия %1 → %2). "
                                          "Результат устарел: нажмите «Расчет» (F9).")
                               .arg(computed)
                               .arg(now)));
    QCOMPARE(matchingNames(session.result()), QStringList({"Узкий", "Широкий"}));

    // (b) A report of the old result is refused ...
    PrintSettings settings;
    settings.ResultPrintTypeSelect = 1; // every matching grade
    PrintController &print = f.form->PrintCommands();
    print.prepareReports(f.form->CapturedTexts());
    int printed = 0;
    PreparedReport report;
    const PrintController::Output output = [&](const PreparedReport &r, bool) {
        ++printed;
        report = r;
    };
    f.dialogs.confirmAnswers.enqueue(false);
    f.dialogs.confirmAnswers.enqueue(false);
    QVERIFY(!print.print(PrintController::ResultReport, settings, output));
    QVERIFY(!print.print(PrintController::CompareReport, settings, output));
    QCOMPARE(printed, 0);
    QVERIFY(f.dialogs.confirmAnswers.isEmpty());
    // ... or computed again first, and then printed.
    f.dialogs.confirmAnswers.enqueue(true);
    QVERIFY(print.print(PrintController::ResultReport, settings, output));
    QCOMPARE(printed, 1);
    QVERIFY(!session.isStale());
    QCOMPARE(*session.result().revision, now);
    QCOMPARE(matchingNames(session.result()), QStringList({"Широкий"}));
    const QStringList texts = ReportInspect::texts(report);
    QVERIFY(!texts.join(QLatin1Char('\n')).contains(QStringLiteral("Узкий")));
    for (const StaleBanner *banner : f.form->findChildren<StaleBanner *>())
        QVERIFY(banner->isHidden());

    // (c) F9 gives what the tool gives on the catalogue as it stands.
    f.form->CalcActionExecute();
    QCOMPARE(matchingNames(session.result()), toolMatches(f.db->databasePath(), chrom));
    QCOMPARE(f.db->ResultTable().count(), int(session.result().matching.size()));
}

void TestStaleResult::otherTypeChosen()
{
    WindowFixture f;
    addPetrol(*f.db);
    const QString chrom = writeChrom(f.dir.filePath(QStringLiteral("petrol.chr")));
    identify(f, chrom);
    const IdentificationSession &session = f.form->Identification().session();
    QVERIFY(!session.isStale());

    f.selectType(ExampleNames::diesel);
    QCoreApplication::processEvents();
    QVERIFY(session.isStale());
    QVERIFY(bannerShown(f, QStringLiteral("Выбран другой тип смеси (результат рассчитан для типа "
                                          "«%1»). Результат устарел: нажмите «Расчет» (F9).")
                               .arg(petrol)));

    // Printing computes the result of the type now chosen, or prints nothing.
    PrintSettings settings;
    PrintController &print = f.form->PrintCommands();
    print.prepareReports(f.form->CapturedTexts());
    int printed = 0;
    const PrintController::Output output = [&](const PreparedReport &, bool) { ++printed; };
    f.dialogs.confirmAnswers.enqueue(false);
    QVERIFY(!print.print(PrintController::ResultReport, settings, output));
    QCOMPARE(printed, 0);
    f.dialogs.confirmAnswers.enqueue(true);
    print.print(PrintController::CompareReport, settings, output);
    QVERIFY(!session.isStale());
    QCOMPARE(session.result().typeName, ExampleNames::diesel);
    QCOMPARE(session.result().typeKey, ThemeTable(*f.db).asInt(CatalogueColumns::Theme));
    for (const StaleBanner *banner : f.form->findChildren<StaleBanner *>())
        QVERIFY(banner->isHidden());

    // Back to the type computed: still a result of the diesel type.
    f.selectType(petrol);
    QVERIFY(session.isStale());
}

void TestStaleResult::typesFollowAnotherProgram()
{
    WindowFixture f;
    const auto typeNames = [&] {
        QStringList names;
        TResultSet &types = ThemeTable(*f.db);
        for (int row = 0; row < types.recordCount(); ++row)
            names << types.valueAt(row, types.fieldIndex(CatalogueColumns::Name)).toString();
        return names;
    };
    const auto activate = [&] {
        QEvent event(QEvent::WindowActivate);
        QCoreApplication::sendEvent(f.form.get(), &event);
        QCoreApplication::processEvents();
    };
    RawConnection other(f.db->databasePath());
    other.exec(QStringLiteral("INSERT INTO Themes (Name, Comment) VALUES ('Импортированный', '')"));
    activate();
    QVERIFY(typeNames().contains(QStringLiteral("Импортированный")));

    // The current type deleted elsewhere: its neighbour becomes current, said.
    f.selectType(QStringLiteral("Импортированный"));
    const int row = ThemeTable(*f.db).recNo();
    other.exec(QStringLiteral("DELETE FROM Themes WHERE Name='Импортированный'"));
    activate();
    QVERIFY(!typeNames().contains(QStringLiteral("Импортированный")));
    QVERIFY(ThemeTable(*f.db).recNo() == row || ThemeTable(*f.db).recNo() == row - 1);
    QCOMPARE(f.form->StatusText(),
             QStringLiteral("Выбранный тип удалён из каталога; выбран соседний"));
    // The same for the current grade.
    f.selectType(ExampleNames::lpg);
    QVERIFY(MixTable(*f.db).recordCount() > 1);
    QVERIFY(MixTable(*f.db).last());
    const int grade = MixTable(*f.db).asInt(CatalogueColumns::Mix);
    other.exec(QStringLiteral("DELETE FROM Components WHERE Mix=%1").arg(grade));
    other.exec(QStringLiteral("DELETE FROM Divides WHERE Mix=%1").arg(grade));
    other.exec(QStringLiteral("DELETE FROM Mixs WHERE Mix=%1").arg(grade));
    activate();
    QVERIFY(!MixTable(*f.db).locate(CatalogueColumns::Mix, grade));
    QCOMPARE(f.form->StatusText(),
             QStringLiteral("Выбранный сорт удалён из каталога; выбран соседний"));

    // The grades shown are those of the type now current.
    const int type = ThemeTable(*f.db).asInt(CatalogueColumns::Theme);
    for (int r = 0; r < MixTable(*f.db).recordCount(); ++r)
        QCOMPARE(
            MixTable(*f.db).valueAt(r, MixTable(*f.db).fieldIndex(CatalogueColumns::Theme)).toInt(),
            type);
}

QTEST_MAIN(TestStaleResult)
#include "test_staleresult.moc"
