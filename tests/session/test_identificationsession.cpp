// The identification session on a real catalogue and real chromatogram
// files: load, identify, the comparison that follows a change of grade, the
// closest grade, and what the reports are handed. Every case runs on a
// catalogue file and on a catalogue on a PostgreSQL server.
#include "audittrail.h"
#include "cataloguerevision.h"
#include "chromwriter.h"
#include "identificationsession.h"
#include "insertratio.h"
#include "locatedcatalogue.h"
#include "moduletables.h"
#include "printreports.h"
#include "rawconnection.h"
#include "recordfields.h"
#include "storeconnection.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "tdbreports.h"
#include "testserver.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using namespace ChromWriter;

class TestIdentificationSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void init();
    void cleanup();

    void loadAndIdentify_data();
    void loadAndIdentify();
    void loadTakesTextsAndMethodNames();
    void unusableFileKeepsTheResults_data();
    void unusableFileKeepsTheResults();
    void gradeChangeComparesOnlyOnceAChromatogramIsOpen();
    void failedIdentificationGivesBackTheGuards();
    void heldGradesGiveTheSameResults_data();
    void heldGradesGiveTheSameResults();
    void everyTypeHeldGivesTheSameResults_data();
    void everyTypeHeldGivesTheSameResults();
    void reportsGetTextsAndClosestGrade();
    void methodFile();
    void methodReadAfterChromatogramDecidesVerdicts();
    void resultValueIsTheIdentification_data();
    void resultValueIsTheIdentification();
    void resultStaleOnceTheCatalogueMoves();

private:
    int addGrade(const QString &name, const QList<std::tuple<QString, double, double>> &components);
    QString writeChrom(const ChromImage &image, const QString &name = QStringLiteral("a.chr"));
    QStringList resultNames() const;
    QStringList comparedNames() const;

    QTemporaryDir m_dir;
    std::unique_ptr<LocatedCatalogue> m_catalogue;
    std::unique_ptr<TDBModule> m_module;
    std::unique_ptr<TChromModule> m_chrom;
    std::unique_ptr<IdentificationSession> m_session;
    int m_theme = 0;
    int m_far = 0;
    int m_failing = 0;
    int m_close = 0;
};

namespace {

// Components "A" and "B"; the four concentration sources give
// 1: A=8 B=2 (the far and the close grade match, the close one best),
// 2: A=9.5 B=7 (the far grade and the one of A alone),
// 3: A=0.5 B=0.5 (the far grade only),
// 4: A=50 B=50 (none).
ChromImage sampleImage()
{
    MethodImage method;
    method.addComp(QStringLiteral("A"));
    method.addComp(QStringLiteral("B"));
    method.addGroup(QStringLiteral("Алканы"));
    ChromImage image;
    image.setMethod(method);
    image.addIdent(0, 8, 9.5, 0.5, 50);
    image.addIdent(1, 2, 7, 0.5, 50);
    SetRecordText(image.header.szNameMan, QStringLiteral("Петрова"));
    SetRecordText(image.header.szProbaPlace, QStringLiteral("АЗС 4"));
    SetRecordText(image.header.szProba, QStringLiteral("Проба 17"));
    image.syncCounts();
    return image;
}

} // namespace

void TestIdentificationSession::initTestCase_data()
{
    LocatedCatalogue::addLocations();
}

void TestIdentificationSession::init()
{
    QFETCH_GLOBAL(QString, location);
    if (const QString reason = LocatedCatalogue::unavailable(location); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_catalogue = std::make_unique<LocatedCatalogue>(location);
    m_module = std::make_unique<TDBModule>(m_catalogue->path());
    m_chrom = std::make_unique<TChromModule>();
    m_module->InsertTheme(QStringLiteral("Другой тип"), {});
    m_theme = m_module->InsertTheme(QStringLiteral("Бензины"), {});
    m_far = addGrade(QStringLiteral("Далёкий"), {{"A", 0, 10}, {"B", 0, 8}});
    m_failing = addGrade(QStringLiteral("Только A"), {{"A", 9, 10}});
    m_close = addGrade(QStringLiteral("Близкий"), {{"A", 6, 10}, {"B", 1, 3}});
    ThemeTable(*m_module).requery();
    QVERIFY(ThemeTable(*m_module).locate(QStringLiteral("Theme"), m_theme));
    m_session = std::make_unique<IdentificationSession>(*m_module, *m_chrom);
}

void TestIdentificationSession::cleanup()
{
    m_session.reset();
    m_chrom.reset();
    m_module.reset();
    m_catalogue.reset();
}

int TestIdentificationSession::addGrade(
    const QString &name, const QList<std::tuple<QString, double, double>> &components)
{
    const int mix = m_module->InsertMix(name, {}, m_theme);
    for (const auto &[component, min, max] : components)
        m_module->InsertComponent(mix, min, max, component, component, false, false);
    return mix;
}

QString TestIdentificationSession::writeChrom(const ChromImage &image, const QString &name)
{
    const QString path = m_dir.filePath(name);
    if (!writeFile(path, image.write()))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QStringList TestIdentificationSession::resultNames() const
{
    QStringList names;
    for (const ResultRow &row : m_module->ResultTable().rows())
        names << row.MixName;
    return names;
}

QStringList TestIdentificationSession::comparedNames() const
{
    QStringList names;
    for (const InDBRow &row : m_module->InDB().rows())
        names << row.Name;
    return names;
}

void TestIdentificationSession::loadAndIdentify_data()
{
    QTest::addColumn<int>("conc");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<int>("closest");

    QTest::newRow("source 1") << 1 << QStringList{"Далёкий", "Близкий"} << 2;
    QTest::newRow("source 2") << 2 << QStringList{"Далёкий", "Только A"} << 2;
    QTest::newRow("source 3") << 3 << QStringList{"Далёкий"} << 1;
    QTest::newRow("source 4: no grade") << 4 << QStringList{} << IdentificationSession::NoGrade;
}

void TestIdentificationSession::loadAndIdentify()
{
    QFETCH(int, conc);
    QFETCH(QStringList, results);
    QFETCH(int, closest);
    QVERIFY(MixTable(*m_module).locate(QStringLiteral("Mix"), m_failing));

    const ChromLoad load = m_session->load(writeChrom(sampleImage()), conc, true);
    QVERIFY(load.usable());
    QVERIFY(load.problems.isEmpty());
    QVERIFY(m_session->hasChromatogram());
    QCOMPARE(m_session->concNumber(), conc);
    QCOMPARE(m_module->ConcNumber(), conc);
    QCOMPARE(m_module->InMix().count(), 2);

    QCOMPARE(m_session->identify(), closest);
    QCOMPARE(m_session->closestGrade(), closest);
    QCOMPARE(resultNames(), results);
    // The grade current before is current again, its lists read.
    QCOMPARE(MixTable(*m_module).asInt(QStringLiteral("Mix")), m_failing);
    QCOMPARE(ComponentTable(*m_module).param(QStringLiteral("Mix")).toInt(), m_failing);
}

void TestIdentificationSession::loadTakesTextsAndMethodNames()
{
    m_session->setReportTexts(
        {QStringLiteral("старая проба"), QStringLiteral("Иванов"), QStringLiteral("Годен")});
    QVERIFY(m_session->load(writeChrom(sampleImage()), 1, false).usable());

    QCOMPARE(m_session->reportTexts().sample, QStringLiteral("Место отбора: АЗС 4\r\nПроба 17"));
    QCOMPARE(m_session->reportTexts().operatorName, QStringLiteral("Петрова"));
    // The conclusion is the operator's: a new chromatogram keeps it.
    QCOMPARE(m_session->reportTexts().conclusion, QStringLiteral("Годен"));
    QCOMPARE(m_session->methodComponents(), (QStringList{"A", "B"}));
    QCOMPARE(m_session->methodGroups(), QStringList{"Алканы"});
}

void TestIdentificationSession::unusableFileKeepsTheResults_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("damaged");

    const QByteArray whole = sampleImage().write();
    QTest::newRow("cut off") << whole.left(whole.size() - 10) << true << true;
    // The reader passes over a missing file in silence.
    QTest::newRow("missing") << QByteArray() << false << false;
}

void TestIdentificationSession::unusableFileKeepsTheResults()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, opened);
    QFETCH(bool, damaged);

    QVERIFY(m_session->load(writeChrom(sampleImage()), 1, false).usable());
    m_session->identify();
    const QStringList before = resultNames();
    QCOMPARE(before.size(), 2);

    QString path = m_dir.filePath(QStringLiteral("missing.chr"));
    if (!bytes.isEmpty()) {
        path = m_dir.filePath(QStringLiteral("bad.chr"));
        QVERIFY(writeFile(path, bytes));
    }
    const ChromLoad load = m_session->load(path, 3, false);

    QVERIFY(!load.usable());
    QCOMPARE(load.opened, opened);
    QCOMPARE(load.damaged, damaged);
    QCOMPARE(load.problems.size(), damaged ? 1 : 0);
    if (damaged)
        QCOMPARE(load.problems.first().kind(), VelmarError::Kind::Damaged);
    // The source chosen holds; what was identified stays.
    QCOMPARE(m_session->concNumber(), 3);
    QCOMPARE(m_module->InMix().rows().front().Conc, 8.0);
    QCOMPARE(resultNames(), before);
    QCOMPARE(m_session->closestGrade(), 2);
    QCOMPARE(m_session->reportTexts().operatorName, QStringLiteral("Петрова"));
}

void TestIdentificationSession::gradeChangeComparesOnlyOnceAChromatogramIsOpen()
{
    QSignalSpy changed(m_session.get(), &IdentificationSession::comparisonChanged);
    QVERIFY(MixTable(*m_module).locate(QStringLiteral("Mix"), m_close));
    QCOMPARE(changed.count(), 0);
    QVERIFY(m_module->InDB().rows().empty());

    QVERIFY(m_session->load(writeChrom(sampleImage()), 1, false).usable());
    QVERIFY(MixTable(*m_module).locate(QStringLiteral("Mix"), m_failing));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(comparedNames(), QStringList{"A"});

    // The run moves through every grade without comparing them one by one;
    // following the current grade afterwards compares it once more.
    changed.clear();
    m_session->identify();
    QCOMPARE(changed.count(), 0);
    QVERIFY(!MixTable(*m_module).controlsDisabled());
    m_session->followCurrentGrade();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(comparedNames(), QStringList{"A"});

    QVERIFY(MixTable(*m_module).locate(QStringLiteral("Mix"), m_close));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(comparedNames(), (QStringList{"A", "B"}));
}

void TestIdentificationSession::failedIdentificationGivesBackTheGuards()
{
    QVERIFY(m_session->load(writeChrom(sampleImage()), 1, false).usable());
    {
        // Another program breaks the catalogue: the grades cannot be read.
        RawConnection other(m_catalogue->path());
        other.exec(QStringLiteral("ALTER TABLE Components RENAME TO Gone"));
    }
    QVERIFY_THROWS_EXCEPTION(CatalogueError, m_session->identify());
    QVERIFY(!MixTable(*m_module).controlsDisabled());
    QVERIFY(m_module->AllowScrollEvent());
}

void TestIdentificationSession::heldGradesGiveTheSameResults_data()
{
    loadAndIdentify_data();
}

void TestIdentificationSession::heldGradesGiveTheSameResults()
{
    QFETCH(int, conc);
    QFETCH(QStringList, results);
    QFETCH(int, closest);

    // A batch: the grades are read once, then every file is compared.
    m_session->holdGrades();
    for (int source = 1; source <= 4; ++source) {
        QVERIFY(m_session->load(writeChrom(sampleImage()), source, false).usable());
        if (source == conc)
            break;
        m_session->compareWithHeldGrades();
    }
    int visited = 0;
    QCOMPARE(m_session->compareWithHeldGrades([&](const GradeEntry &,
                                                  const std::vector<GradeComparison::RowVerdict> &,
                                                  const GradeVerdict &) { ++visited; }),
             closest);
    QCOMPARE(visited, 3);
    QCOMPARE(m_session->closestGrade(), closest);
    QCOMPARE(resultNames(), results);
}

void TestIdentificationSession::everyTypeHeldGivesTheSameResults_data()
{
    loadAndIdentify_data();
}

void TestIdentificationSession::everyTypeHeldGivesTheSameResults()
{
    QFETCH(int, conc);
    QFETCH(QStringList, results);
    QFETCH(int, closest);

    // A batch over every type: each type's grades read once, every file
    // compared with each type, the session keeping the closest grade.
    const QStringList types = m_session->holdEveryType();
    QCOMPARE(types.size(), 2);
    const qsizetype petrols = types.indexOf(QStringLiteral("Бензины"));
    const qsizetype other = types.indexOf(QStringLiteral("Другой тип"));
    QVERIFY(petrols >= 0 && other >= 0);
    QCOMPARE(m_session->heldTypeGrades(std::size_t(petrols)).grades.size(), std::size_t(3));
    QVERIFY(m_session->heldTypeGrades(std::size_t(other)).grades.empty());

    QVERIFY(m_session->load(writeChrom(sampleImage()), conc, false).usable());
    QCOMPARE(m_session->compareWithHeldType(std::size_t(other)), IdentificationSession::NoGrade);
    QCOMPARE(m_session->closestGrade(), IdentificationSession::NoGrade);
    QVERIFY(resultNames().isEmpty());
    QCOMPARE(m_session->compareWithHeldType(std::size_t(petrols)), closest);
    QCOMPARE(m_session->closestGrade(), closest);
    QCOMPARE(resultNames(), results);
}

void TestIdentificationSession::reportsGetTextsAndClosestGrade()
{
    TReportVisibe switches;
    TDBReports reports(*m_module, switches);
    PrintReports printing(reports, *m_chrom);
    QVERIFY(m_session->load(writeChrom(sampleImage()), 1, false).usable());
    m_session->identify();
    m_session->setReportTexts(
        {QStringLiteral("Проба\nвторая строка"), QStringLiteral("Сидоров"), QString()});

    m_session->prepareReports(printing);

    QCOMPARE(m_module->PrintedProbe(), QStringLiteral("Проба\nвторая строка\n"));
    QCOMPARE(m_module->PrintedOperator(), QStringLiteral("Сидоров"));
    QCOMPARE(m_module->PrintedEnding(), QString());
    QCOMPARE(printing.MinAssRecNo(), 2);
    // "Наиболее близкий" prints the closest grade.
    const PreparedReport report = printing.PrintResultReport();
    QCOMPARE(reports.Comparisons().grades.size(), std::size_t(1));
    QCOMPARE(reports.Comparisons().grades.front().result.MixName, QStringLiteral("Близкий"));
    QVERIFY(!report.pages.empty());
}

void TestIdentificationSession::methodFile()
{
    MethodImage method;
    method.addComp(QStringLiteral("Метан"));
    method.addGroup(QStringLiteral("Арены"));
    const QString path = m_dir.filePath(QStringLiteral("m.met"));
    QVERIFY(writeFile(path, method.write()));

    ChromLoad load = m_session->loadMethod(path);
    QVERIFY(load.opened);
    QVERIFY(load.problems.isEmpty());
    QCOMPARE(m_session->methodComponents(), QStringList{"Метан"});
    QCOMPARE(m_session->methodGroups(), QStringList{"Арены"});

    // A FIFO is not opened (it would wait for a writer): said, and the
    // names stay; a folder is passed over.
    const QString fifo = m_dir.filePath(QStringLiteral("fifo.met"));
    QFile::remove(fifo); // left by the case on the other location
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    load = m_session->loadMethod(fifo);
    QVERIFY(!load.opened);
    QCOMPARE(load.problems.size(), 1);
    QCOMPARE(m_session->methodComponents(), QStringList{"Метан"});
    load = m_session->loadMethod(m_dir.path());
    QVERIFY(!load.opened);
    QVERIFY(load.problems.isEmpty());
    QCOMPARE(m_session->methodGroups(), QStringList{"Арены"});
}

// A grade allowing "C" from 0 to 5 matches a chromatogram without "C" only when
// the method knows "C": the method read after the chromatogram decides.
void TestIdentificationSession::methodReadAfterChromatogramDecidesVerdicts()
{
    addGrade(QStringLiteral("C до 5"), {{"A", 6, 10}, {"B", 1, 3}, {"C", 0, 5}});
    ThemeTable(*m_module).requery();
    QVERIFY(ThemeTable(*m_module).locate(QStringLiteral("Theme"), m_theme));
    QVERIFY(m_session->load(writeChrom(sampleImage()), 1, false).usable());
    m_session->identify();
    QVERIFY2(!resultNames().contains(QStringLiteral("C до 5")),
             qPrintable(resultNames().join(", ")));

    MethodImage knowsC;
    knowsC.addComp(QStringLiteral("A"));
    knowsC.addComp(QStringLiteral("B"));
    knowsC.addComp(QStringLiteral("c")); // letter case aside
    const QString withC = m_dir.filePath(QStringLiteral("c.met"));
    QVERIFY(writeFile(withC, knowsC.write()));
    QVERIFY(m_session->loadMethod(withC).opened);
    m_session->identify();
    QVERIFY2(resultNames().contains(QStringLiteral("C до 5")),
             qPrintable(resultNames().join(", ")));

    // And a method without "C" takes it back.
    MethodImage withoutC;
    withoutC.addComp(QStringLiteral("A"));
    withoutC.addComp(QStringLiteral("B"));
    const QString noC = m_dir.filePath(QStringLiteral("no-c.met"));
    QVERIFY(writeFile(noC, withoutC.write()));
    QVERIFY(m_session->loadMethod(noC).opened);
    m_session->identify();
    QVERIFY2(!resultNames().contains(QStringLiteral("C до 5")),
             qPrintable(resultNames().join(", ")));
}

void TestIdentificationSession::resultValueIsTheIdentification_data()
{
    QTest::addColumn<int>("conc");
    QTest::addColumn<QStringList>("matching");
    QTest::addColumn<QString>("closest");
    QTest::newRow("two match") << 1 << QStringList{"Далёкий", "Близкий"} << "Близкий";
    QTest::newRow("other two") << 2 << QStringList{"Далёкий", "Только A"} << "Только A";
    QTest::newRow("one") << 3 << QStringList{"Далёкий"} << "Далёкий";
    QTest::newRow("none") << 4 << QStringList{} << QString();
}

void TestIdentificationSession::resultValueIsTheIdentification()
{
    QFETCH(int, conc);
    QFETCH(QStringList, matching);
    QFETCH(QString, closest);
    const QString file = writeChrom(sampleImage());
    QVERIFY(m_session->load(file, conc, false).usable());
    QVERIFY(m_session->result().isEmpty());
    const int closestRow = m_session->identify();
    const IdentificationResult &r = m_session->result();

    // The value says what the window's result list says.
    QCOMPARE(resultNames(), matching);
    QStringList names;
    for (const std::size_t i : r.matching)
        names << r.grades[i].name;
    QCOMPARE(names, matching);
    QCOMPARE(r.closestGrade() ? r.closestGrade()->name : QString(), closest);
    QCOMPARE(r.isNegative(), matching.isEmpty());
    if (closestRow != IdentificationSession::NoGrade)
        QCOMPARE(m_module->ResultTable().at(closestRow - 1).MixNumber, r.closestGrade()->key);
    // Every grade with its rows and verdicts, in the grade list's order.
    QCOMPARE(int(r.grades.size()), 3);
    QCOMPARE(r.grades[0].key, m_far);
    QCOMPARE(r.grades[2].number, 3);
    for (const IdentifiedGrade &grade : r.grades) {
        bool all = !grade.rows.empty();
        for (const InDBRow &row : grade.rows)
            all = all && row.matches();
        QCOMPARE(grade.matched, all);
    }

    // What it was computed from and against, and by whom.
    QCOMPARE(r.typeKey, m_theme);
    QCOMPARE(r.typeName, QStringLiteral("Бензины"));
    QCOMPARE(r.concNumber, conc);
    QCOMPARE(r.methodComponents, QStringList({"A", "B"}));
    QCOMPARE(r.chromatogram.path, file);
    QCOMPARE(r.chromatogram.sha256.size(), 64);
    QCOMPARE(r.chromatogram.operatorName, QStringLiteral("Петрова"));
    QCOMPARE(r.revision, CatalogueRevision::read(moduleConnection(*m_module)));
    QVERIFY(r.schemaVersion > 0);
    QVERIFY(!r.programVersion.isEmpty());
    QVERIFY(r.computedAt.isValid());
    // The server's own login on a server, which need not be the system's.
    QCOMPARE(r.login, m_catalogue->isServer() ? TestServer::superuser() : AuditTrail::osLogin());
    QVERIFY(!r.catalogueLocation.isEmpty());
}

void TestIdentificationSession::resultStaleOnceTheCatalogueMoves()
{
    QVERIFY(m_session->load(writeChrom(sampleImage()), 1, false).usable());
    m_session->identify();
    QVERIFY(!m_session->isStale());
    QSignalSpy moved(m_session.get(), &IdentificationSession::revisionMoved);
    // A check without a change reads the same revision.
    m_session->checkRevision();
    QCOMPARE(moved.size(), 0);

    RawConnection other(m_catalogue->path());
    other.exec(
        QStringLiteral("UPDATE Components SET MaxConc=7 WHERE Mix=%1 AND Name='A'").arg(m_close));
    m_session->checkRevision();
    QCOMPARE(moved.size(), 1);
    QVERIFY(m_session->isStale());
    QVERIFY(m_session->staleText().startsWith(
        QStringLiteral("Каталог изменён после расчёта (ревизия %1 → %2).")
            .arg(*m_session->result().revision)
            .arg(*m_session->knownRevision())));
    // The result stays what was computed until the next identification.
    QCOMPARE(m_session->result().matching.size(), std::size_t(2));
    m_session->identify();
    QVERIFY(!m_session->isStale());
    QCOMPARE(m_session->result().matching.size(), std::size_t(1));
}

QTEST_MAIN(TestIdentificationSession)
#include "test_identificationsession.moc"
