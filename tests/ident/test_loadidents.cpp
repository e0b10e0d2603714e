// InMix and the sample text from real chromatogram files: the concentration
// chosen by ConcNumber, names through the embedded method, components before
// groups, damaged values. Every case runs on a catalogue file and on a
// catalogue on a PostgreSQL server.
#include "chromidents.h"
#include "chromwriter.h"
#include "locatedcatalogue.h"
#include "moduletables.h"
#include "recordfields.h"
#include "refusededits.h"
#include "scripteddialogs.h"
#include "tchrommodule.h"
#include "tdbmodule.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace ChromWriter;

class TestLoadIdents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void init();
    void cleanup();

    void concNumber_data();
    void concNumber();
    void nonFiniteConcentration();
    void namesAndOrder();
    void emptyChromatogram();
    void probeText_data();
    void probeText();

private:
    void load(const ChromImage &image);

    // Collects the dialogs that appear; load requires its shown list to stay empty while a file is
    // read.
    ScriptedDialogs m_dialogs;
    std::unique_ptr<LocatedCatalogue> m_catalogue;
    std::unique_ptr<TDBModule> m_module;
    std::unique_ptr<TChromModule> m_chrom;
    // One directory serves the whole test object, so each load writes over the same probe.chr.
    QTemporaryDir m_dir;
};

namespace {

// Method: components " Metan ", "Etan"; groups "Alkanes".
ChromImage sampleImage()
{
    MethodImage method;
    method.addComp(QStringLiteral(" Metan "));
    method.addComp(QStringLiteral("Etan"));
    method.addGroup(QStringLiteral("Alkanes"));
    ChromImage image;
    image.setMethod(method);
    // The first argument indexes the method's components, so 1 is "Etan". The four values that
    // follow are concentrations 1 to 4, of which ConcNumber chooses one.
    image.addIdent(1, 1.5, 2.5, 3.5, 4.5);
    image.addIdent(0, 10, 20, 30, 40);
    image.addIdent(7, 5, 5, 5, 5); // points outside the method
    // Points at component 0, " Metan ", with every concentration zero. nonFiniteConcentration
    // spoils this entry as idents[3].
    image.addIdent(0, 0, 0, 0, 0);
    // Groups follow all components in InMix, so this row ends up at index 4 with concentrations
    // 100 to 400.
    image.addGroup(0, 100, 200, 300, 400);
    image.syncCounts();
    return image;
}

} // namespace

void TestLoadIdents::initTestCase_data()
{
    // Registers the global data rows whose location column init fetches for every test function
    // and data row.
    LocatedCatalogue::addLocations();
}

void TestLoadIdents::init()
{
    QFETCH_GLOBAL(QString, location);
    // A location that cannot be reached skips the test with the given reason instead of failing
    // it.
    if (const QString reason = LocatedCatalogue::unavailable(location); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_catalogue = std::make_unique<LocatedCatalogue>(location);
    m_module = std::make_unique<TDBModule>(m_catalogue->path());
    showRefusedEdits(*m_module, m_dialogs);
    m_chrom = std::make_unique<TChromModule>();
}

void TestLoadIdents::cleanup()
{
    // Teardown runs in reverse order of creation: the module was opened on the catalogue's path,
    // so it goes before the catalogue.
    m_chrom.reset();
    m_module.reset();
    m_catalogue.reset();
}

// Writes the image as probe.chr in the temporary directory, reads it back, requires that no dialog
// was shown, and only then lets the module build InMix. A failed check here returns only from
// load, so the calling test goes on and its own checks report as well.
void TestLoadIdents::load(const ChromImage &image)
{
    const QString path = m_dir.filePath(QStringLiteral("probe.chr"));
    QVERIFY(writeFile(path, image.write()));
    QVERIFY(m_chrom->LoadChromFile(path, false, true, true));
    QVERIFY(m_dialogs.shown.isEmpty());
    m_module->LoadIdents(*m_chrom);
}

void TestLoadIdents::concNumber_data()
{
    // Expected concentrations are those of row 0 (Etan, whose ident carries 1.5 to 4.5) and of the
    // group row at index 4 (100 to 400).
    QTest::addColumn<int>("concNumber");
    QTest::addColumn<double>("etan");
    QTest::addColumn<double>("alkanes");
    QTest::newRow("1") << 1 << 1.5 << 100.0;
    QTest::newRow("2") << 2 << 2.5 << 200.0;
    QTest::newRow("3") << 3 << 3.5 << 300.0;
    QTest::newRow("4: calculator") << 4 << 4.5 << 400.0;
    // Values outside 1 to 4 all fall back to concentration 1.
    QTest::newRow("0 reads as 1") << 0 << 1.5 << 100.0;
    QTest::newRow("5 reads as 1") << 5 << 1.5 << 100.0;
    QTest::newRow("-1 reads as 1") << -1 << 1.5 << 100.0;
}

void TestLoadIdents::concNumber()
{
    QFETCH(int, concNumber);
    QFETCH(double, etan);
    QFETCH(double, alkanes);
    m_module->SetConcNumber(concNumber);
    load(sampleImage());
    // Five rows: the four idents, including the one pointing outside the method, plus the single
    // group.
    QCOMPARE(m_module->InMix().count(), 5);
    // Row 0 is Etan because InMix keeps the ident order of the file.
    QCOMPARE(m_module->InMix().at(0).Conc, etan);
    QCOMPARE(m_module->InMix().at(4).Conc, alkanes);
}

void TestLoadIdents::nonFiniteConcentration()
{
    // A value that is not a number never reaches the table: the reader calls
    // the file damaged, naming the component, and the front ends identify
    // nothing from a damaged file.
    ChromImage image = sampleImage();
    // Both concentrations of the fourth ident are spoiled, yet only one problem is expected. It
    // names concentration 1 and the trimmed component name "Metan".
    image.idents[3].dConc1 = std::nan("");
    image.idents[3].dConc2 = std::numeric_limits<double>::infinity();
    const QString path = m_dir.filePath(QStringLiteral("probe.chr"));
    QVERIFY(writeFile(path, image.write()));
    // The return value goes unchecked because the read is expected to fail.
    m_chrom->LoadChromFile(path, false, true, true);
    QVERIFY(m_chrom->LastChromReadFailed());
    QCOMPARE(m_chrom->LoadProblems().size(), 1);
    QCOMPARE(m_chrom->LoadProblems().first().detail(),
             QStringLiteral("концентрация 1 компонента «Metan» не является числом"));
}

void TestLoadIdents::namesAndOrder()
{
    m_module->SetConcNumber(2);
    load(sampleImage());
    const InMixTable &inMix = m_module->InMix();
    QCOMPARE(inMix.count(), 5);
    // Names come trimmed and an out-of-range index gives an empty name. Components are numbered 1
    // to 4 and groups are numbered again from 1.
    const QStringList names{"Etan", "Metan", "", "Metan", "Alkanes"};
    const QList<int> numbers{1, 2, 3, 4, 1};
    for (int i = 0; i < inMix.count(); ++i) {
        QCOMPARE(inMix.at(i).Name, names[i]);
        QCOMPARE(inMix.at(i).Number, numbers[i]);
        QCOMPARE(inMix.at(i).Group, i == 4);
    }
    QCOMPARE(inMix.at(3).Conc, 0.0); // NaN in the file
    QCOMPARE(inMix.at(0).Conc, 2.5);

    // The method's names come along, so the comparison knows them.
    QVERIFY(m_module->IdentMethod().isKnown(QStringLiteral("METAN")));
    // The check ignores case ("METAN", "alkanes") and covers group names as well as component
    // names.
    QVERIFY(m_module->IdentMethod().isKnown(QStringLiteral("alkanes")));
    QVERIFY(!m_module->IdentMethod().isKnown(QStringLiteral("Propan")));
}

void TestLoadIdents::emptyChromatogram()
{
    // Plants a stale row so the test shows that loading replaces InMix rather than appending to
    // it.
    ModuleTablesForTests::inMix(*m_module).append({1, QStringLiteral("old"), 1, false});
    ChromImage image;
    image.syncCounts();
    load(image);
    QVERIFY(m_module->InMix().isEmpty());
    QCOMPARE(m_module->GetProbeText(*m_chrom), QString());
}

void TestLoadIdents::probeText_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << ""
                             << ""
                             << "";
    QTest::newRow("description only") << ""
                                      << "Бензин АИ-92, партия 7"
                                      << "Бензин АИ-92, партия 7";
    // With a place, the text gets the "Место отбора: " prefix. A description on its own is
    // returned as it is.
    QTest::newRow("place only") << "Резервуар 3"
                                << ""
                                << "Место отбора: Резервуар 3";
    QTest::newRow("both") << "Резервуар 3"
                          << "Партия 7"
                          << "Место отбора: Резервуар 3\r\nПартия 7";
    // A blank place is not trimmed: the prefix's space plus the blank give two spaces before the
    // CRLF.
    QTest::newRow("blanks are kept") << " "
                                     << "x"
                                     << "Место отбора:  \r\nx";
    // Only the first 60 characters of the place and 243 of the description come back out of the
    // record fields.
    QTest::newRow("full-width fields")
        << QString(70, QLatin1Char('p')) << QString(300, QLatin1Char('d'))
        << "Место отбора: " + QString(60, QLatin1Char('p')) + "\r\n"
               + QString(243, QLatin1Char('d'));
}

void TestLoadIdents::probeText()
{
    QFETCH(QString, place);
    QFETCH(QString, description);
    QFETCH(QString, text);
    ChromImage image;
    SetRecordText(image.header.szProbaPlace, place);
    SetRecordText(image.header.szProba, description);
    image.syncCounts();
    load(image);
    QCOMPARE(m_module->GetProbeText(*m_chrom), text);
}

QTEST_GUILESS_MAIN(TestLoadIdents)
#include "test_loadidents.moc"
