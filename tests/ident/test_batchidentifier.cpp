// The batch identifier against the database module on the same random inputs:
// a catalogue of varied grades and a run of chromatogram files written here,
// whose methods now stay the same from file to file and now change. For every
// file, the batch as the command-line tool drives it must give what the
// module gives: AllMixCompare's ResultTable, closest row and InDB, and for
// every grade the rows and verdict of comparing that grade alone
// (CompareOneMix on the grade made current).
#include "batchidentifier.h"
#include "chromwriter.h"
#include "insertratio.h"
#include "moduletables.h"
#include "scripteddialogs.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"
#include "typegrades.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ChromWriter;

class TestBatchIdentifier : public QObject
{
    Q_OBJECT

private slots:
    void sameResultsAsTheModule();
    void methodChangeSeenWithEqualNameCount();

private:
    struct Seen {
        std::vector<InDBRow> rows;
        GradeVerdict verdict;
    };
    static void compareRows(const std::vector<InDBRow> &a, const std::vector<InDBRow> &b);
};

namespace {

// Names the grades ask for and the methods hold, in spellings that must match
// each other (letter case, surrounding blanks) and some that must not.
const QStringList pool{"Метан", "метан ", "Этан", " ЭТАН", "Пропан", "N2", "n2", "CO2", "Сумма C4"};

QString pick(QRandomGenerator &random, const QStringList &list)
{
    return list[random.bounded(int(list.size()))];
}

void fillCatalogue(TDBModule &module, int theme, QRandomGenerator &random)
{
    for (int g = 0; g < 30; ++g) {
        const int mix = module.InsertMix(QStringLiteral(" Сорт %1 ").arg(g + 1), {}, theme);
        std::vector<int> keys;
        const int count = random.bounded(0, 6);
        for (int c = 0; c < count; ++c) {
            const double lo = random.bounded(0, 3) == 0 ? 0.0 : random.bounded(0, 8);
            const double hi = random.bounded(0, 4) == 0 ? 0.0 : random.bounded(0, 15);
            const QString name = pick(random, pool);
            keys.push_back(module.InsertComponent(mix, lo, hi, name, QStringLiteral("ГОСТ ") + name,
                                                  random.bounded(0, 7) == 0, false));
        }
        if (keys.size() >= 2 && random.bounded(0, 2) == 0) {
            // Drawn one by one in this order, so a seed always gives the same grades.
            const bool off = random.bounded(0, 5) == 0;
            const int min = random.bounded(0, 3);
            const int max = random.bounded(0, 9);
            insertRatio(module, mix, keys[0], keys[1], min, max, off);
        }
    }
}

MethodImage randomMethod(QRandomGenerator &random)
{
    MethodImage method;
    const int comps = random.bounded(0, 7);
    for (int i = 0; i < comps; ++i)
        method.addComp(pick(random, pool));
    const int groups = random.bounded(0, 3);
    for (int i = 0; i < groups; ++i)
        method.addGroup(pick(random, pool));
    return method;
}

// Identified records point into the method, and now and then outside it.
ChromImage randomChrom(QRandomGenerator &random, const MethodImage &method)
{
    ChromImage image;
    image.setMethod(method);
    const int comps = int(method.comps.size());
    const int groups = int(method.groups.size());
    const auto conc = [&] { return random.bounded(0, 4) == 0 ? 0.0 : random.bounded(12.0); };
    const int idents = random.bounded(0, 8);
    for (int i = 0; i < idents; ++i)
        image.addIdent(random.bounded(-1, comps + 2), conc(), conc(), conc(), conc());
    const int found = random.bounded(0, 3);
    for (int i = 0; i < found; ++i)
        image.addGroup(random.bounded(-1, groups + 2), conc(), conc(), conc(), conc());
    image.syncCounts();
    return image;
}

} // namespace

void TestBatchIdentifier::compareRows(const std::vector<InDBRow> &a, const std::vector<InDBRow> &b)
{
    QCOMPARE(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        QCOMPARE(a[i].Name, b[i].Name);
        QCOMPARE(a[i].GostName, b[i].GostName);
        QCOMPARE(a[i].Conc, b[i].Conc);
        QCOMPARE(a[i].Min, b[i].Min);
        QCOMPARE(a[i].Max, b[i].Max);
        QCOMPARE(a[i].CompYes, b[i].CompYes);
        QCOMPARE(a[i].CompInConc, b[i].CompInConc);
        QCOMPARE(a[i].Divide, b[i].Divide);
    }
}

void TestBatchIdentifier::sameResultsAsTheModule()
{
    TempCatalogue catalogue;
    ScriptedDialogs dialogs;
    TDBModule module(catalogue.path());
    const int theme = module.InsertTheme(QStringLiteral("Газы"), {});
    QRandomGenerator random(20261212);
    fillCatalogue(module, theme, random);
    ThemeTable(module).requery();
    QVERIFY(ThemeTable(module).locate(QStringLiteral("Theme"), theme));
    QCOMPARE(MixTable(module).recordCount(), 30);

    // The batch as the tool drives it: grades read once, files one by one.
    BatchIdentifier batch(TypeGrades::read(module.Store(), MixTable(module)));
    InMixTable inMix;
    MethodNames method;
    ResultMemoryTable results;
    InDBTable inDB;

    TChromModule chrom;
    QTemporaryDir dir;
    MethodImage shared = randomMethod(random);
    int matches = 0;
    for (int file = 0; file < 60; ++file) {
        if (random.bounded(0, 4) == 0)
            shared = randomMethod(random);
        const QString path = dir.filePath(QStringLiteral("%1.chr").arg(file));
        QVERIFY(writeFile(path, randomChrom(random, shared).write()));
        QVERIFY(chrom.LoadChromFile(path, false, true, true));
        const int conc = random.bounded(0, 6);

        batch.load(chrom, conc, inMix, method);
        std::vector<Seen> seen;
        const int best = batch.compare(inMix, method, results, inDB,
                                       [&](const GradeEntry &entry,
                                           const std::vector<GradeComparison::RowVerdict> &verdicts,
                                           const GradeVerdict &verdict) {
                                           // The grade's rows with the verdicts the visitor got.
                                           std::vector<InDBRow> rows = entry.grade.rows;
                                           QCOMPARE(verdicts.size(), rows.size());
                                           for (std::size_t i = 0; i < rows.size(); ++i) {
                                               rows[i].Conc = verdicts[i].Conc;
                                               rows[i].CompYes = verdicts[i].CompYes;
                                               rows[i].CompInConc = verdicts[i].CompInConc;
                                           }
                                           seen.push_back({rows, verdict});
                                       });

        module.SetConcNumber(conc);
        module.LoadIdents(chrom);
        QCOMPARE(module.AllMixCompare(), best);
        QCOMPARE(module.ResultTable().count(), results.count());
        for (int i = 0; i < results.count(); ++i) {
            const ResultRow &a = module.ResultTable().at(i);
            const ResultRow &b = results.at(i);
            QCOMPARE(a.Number, b.Number);
            QCOMPARE(a.MixNumber, b.MixNumber);
            QCOMPARE(a.MixName, b.MixName);
            QCOMPARE(a.ASS, b.ASS);
            QCOMPARE(a.MixNumberDisplay, b.MixNumberDisplay);
        }
        QCOMPARE(module.ResultTable().currentIndex(), results.currentIndex());
        compareRows(module.InDB().rows(), inDB.rows());
        if (QTest::currentTestFailed())
            return;
        matches += results.count();

        // Every grade alone, as the window compares the current grade.
        QCOMPARE(seen.size(), std::size_t(30));
        int g = 0;
        for (bool more = MixTable(module).first(); more; more = MixTable(module).next(), ++g) {
            double ass = 0;
            const bool matched = module.CompareOneMix(ass);
            QCOMPARE(matched, seen[std::size_t(g)].verdict.matched);
            if (matched)
                QCOMPARE(ass, seen[std::size_t(g)].verdict.ASS);
            compareRows(module.InDB().rows(), seen[std::size_t(g)].rows);
            if (QTest::currentTestFailed())
                return;
        }
    }
    // The random data give both outcomes a fair number of times.
    QVERIFY2(matches > 20, qPrintable(QString::number(matches)));
}

// Two methods with the same number of entries whose names differ: the second
// file is named by its own method, not by the first file's.
void TestBatchIdentifier::methodChangeSeenWithEqualNameCount()
{
    TempCatalogue catalogue;
    ScriptedDialogs dialogs;
    TDBModule module(catalogue.path());
    const int theme = module.InsertTheme(QStringLiteral("Газы"), {});
    const int mix = module.InsertMix(QStringLiteral("Сорт"), {}, theme);
    module.InsertComponent(mix, 1, 5, QStringLiteral("Метан"), {}, false, false);
    ThemeTable(module).requery();
    QVERIFY(ThemeTable(module).locate(QStringLiteral("Theme"), theme));
    BatchIdentifier batch(TypeGrades::read(module.Store(), MixTable(module)));

    TChromModule chrom;
    QTemporaryDir dir;
    InMixTable inMix;
    MethodNames method;
    ResultMemoryTable results;
    InDBTable inDB;
    const QStringList firstNames{"Метан", "Этан"};
    const QStringList secondNames{"Этан", "Метан"};
    for (const QStringList *names : {&firstNames, &secondNames}) {
        MethodImage methodImage;
        for (const QString &name : *names)
            methodImage.addComp(name);
        ChromImage image;
        image.setMethod(methodImage);
        image.addIdent(0, 3, 0, 0, 0);
        image.syncCounts();
        const QString path = dir.filePath(names->first() + QStringLiteral(".chr"));
        QVERIFY(writeFile(path, image.write()));
        QVERIFY(chrom.LoadChromFile(path, false, true, true));
        batch.load(chrom, 1, inMix, method);
        QCOMPARE(inMix.at(0).Name, names->first());
        // Only the file whose first entry is Метан has it.
        QCOMPARE(batch.compare(inMix, method, results, inDB), names == &firstNames ? 1 : 0);
    }
}

QTEST_GUILESS_MAIN(TestBatchIdentifier)
#include "test_batchidentifier.moc"
