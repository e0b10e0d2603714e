// Batch identification: velmarident identify on 1,000 chromatogram files of one
// channel with 100,000 samples and 100 identified components each, against a
// type of 50 grades of 30 components, timed side by side with cat reading the
// same files to /dev/null: cat, the text table and the JSON lines one after the
// other in each round, the median of the rounds. Passes when the text table
// takes no longer than cat and the JSON lines (with every file's SHA-256) no
// longer than three times cat.
//
// bench_identifybatch [FOLDER]: with a folder, the files are written there and
// kept (for profiling); otherwise into a temporary folder.
#include "benchmedian.h"
#include "chromwriter.h"
#include "scripteddialogs.h"
#include "sqlstatement.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ChromWriter;

namespace {

constexpr int Files = 1000;
constexpr int Samples = 100000;
constexpr int Identified = 100;
constexpr int MethodComponents = 100; // each identified, one calibration point each
constexpr int Grades = 50;
constexpr int Runs = 5;

QString componentName(int i)
{
    return QStringLiteral("Компонент %1").arg(i);
}

void fillCatalogue(TDBModule &module)
{
    const int theme = module.InsertTheme(QStringLiteral("Тип"), {});
    QRandomGenerator random(3);
    QSqlDatabase db = module.IdentConnect();
    db.transaction();
    for (int g = 0; g < Grades; ++g) {
        const int mix = module.InsertMix(QStringLiteral("Сорт %1").arg(g + 1), {}, theme);
        std::vector<int> keys;
        for (int c = 0; c < 30; ++c) {
            const int name = int(random.bounded(MethodComponents));
            const double lo = random.bounded(2) == 0 ? 0.0 : random.bounded(5.0);
            keys.push_back(module.InsertComponent(mix, lo, lo + 5 + random.bounded(20.0),
                                                  componentName(name), componentName(name), false,
                                                  false));
        }
        for (int r = 0; r < 2; ++r)
            SqlStatement::execute(
                module.IdentConnect(),
                QStringLiteral("INSERT INTO Divides (CompIndex1,CompIndex2,Mix,"
                               "Enabled,MinConc,MaxConc) VALUES (:A,:B,:M,0,0,5)"),
                {{QStringLiteral("A"), keys[std::size_t(2 * r)]},
                 {QStringLiteral("B"), keys[std::size_t(2 * r + 1)]},
                 {QStringLiteral("M"), mix}});
    }
    db.commit();
}

QStringList writeFiles(const QString &folder)
{
    MethodImage method;
    for (int i = 0; i < MethodComponents; ++i)
        method.addComp(componentName(i), 1);
    ChromImage image;
    image.setMethod(method);
    image.signal = {std::vector<rec::Integer>(Samples)};
    for (int s = 0; s < Samples; ++s)
        image.signal[0][std::size_t(s)] = s % 5000;
    QRandomGenerator random(11);
    for (int i = 0; i < Identified; ++i)
        image.addIdent(i, 0, 0, 0, 0);
    image.syncCounts();
    QStringList paths;
    for (int f = 0; f < Files; ++f) {
        for (INFORM_IDENT &ident : image.idents)
            ident.dConc1 = random.bounded(20.0);
        const QString path =
            QDir(folder).filePath(QStringLiteral("probe%1.chr").arg(f, 4, 10, QLatin1Char('0')));
        if (!writeFile(path, image.write()))
            qFatal("cannot write %s", qPrintable(path));
        paths << path;
    }
    return paths;
}

// Runs a program with its output thrown away; the time it took in ns.
qint64 timed(const QString &program, const QStringList &args)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        qFatal("%s did not finish", qPrintable(program));
    const qint64 ns = timer.nsecsElapsed();
    if (process.exitCode() != 0)
        qFatal("%s ended with %d", qPrintable(program), process.exitCode());
    return ns;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TempCatalogue catalogue;
    {
        ScriptedDialogs dialogs;
        TDBModule module(catalogue.path());
        fillCatalogue(module);
    }
    QTemporaryDir temporary;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    QDir().mkpath(folder);
    std::printf("writing %d files of %d samples...\n", Files, Samples);
    const QStringList files = writeFiles(folder);
    if (argc > 1)
        QFile::copy(catalogue.path(), QDir(folder).filePath(QStringLiteral("catalogue.db")));

    const QString exe = QStringLiteral(VELMARIDENT_EXE);
    const QStringList identifyArgs =
        QStringList{QStringLiteral("--db"), catalogue.path(), QStringLiteral("identify"),
                    QStringLiteral("--type"), QStringLiteral("Тип")}
        + files;
    const QStringList jsonArgs = QStringList{identifyArgs.mid(0, 5)} << QStringLiteral("--json");
    const QString cat = QStringLiteral("cat");

    timed(cat, files); // the files come from the page cache from here on
    std::vector<qint64> catTimes;
    std::vector<qint64> identifyTimes;
    std::vector<qint64> jsonTimes;
    for (int run = 0; run < Runs; ++run) {
        catTimes.push_back(timed(cat, files));
        identifyTimes.push_back(timed(exe, identifyArgs));
        jsonTimes.push_back(timed(exe, jsonArgs + files));
    }
    const double catMs = median(catTimes) / 1e6;
    const double identifyMs = median(identifyTimes) / 1e6;
    const double jsonMs = median(jsonTimes) / 1e6;
    std::printf("files: %d x %.1f MB\n", Files, double(QFileInfo(files.first()).size()) / 1e6);
    std::printf("cat > /dev/null:        %8.1f ms (median of %d)\n", catMs, Runs);
    std::printf("velmarident identify:   %8.1f ms\n", identifyMs);
    std::printf("  with --json:          %8.1f ms\n", jsonMs);
    std::printf("identify / cat:         %8.2f (limit 1)\n", identifyMs / catMs);
    std::printf("identify --json / cat:  %8.2f (limit 3)\n", jsonMs / catMs);
    return identifyMs <= catMs && jsonMs <= 3 * catMs ? 0 : 1;
}
