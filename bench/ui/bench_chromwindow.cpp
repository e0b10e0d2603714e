// Opening a chromatogram in the main window, against the engine alone: one
// channel of 100,000 samples and 40 identified components, identified against
// a type of 50 grades. The engine's part is the load of the file, LoadIdents
// and AllMixCompare without a window; the window's is LoadFile up to the
// result page painted by the event loop (which paints what the load changed).
// Passes when the window takes at most twice the engine. For reference it also
// times a load followed by a repaint of the whole window.
#include "benchmedian.h"
#include "chromwriter.h"
#include "moduletables.h"
#include "programservices.h"
#include "scripteddialogs.h"
#include "storeconnection.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"
#include "tmainidentform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace ChromWriter;

namespace {

constexpr int Samples = 100000;
constexpr int MethodComponents = 60;
constexpr int Identified = 40;
constexpr int Grades = 50;
constexpr int Runs = 31;

QString componentName(int i)
{
    return QStringLiteral("Компонент %1").arg(i);
}

void fillCatalogue(TDBModule &module)
{
    const int theme = module.InsertTheme(QStringLiteral("Тип"), {});
    QRandomGenerator random(3);
    QSqlDatabase db = moduleConnection(module);
    db.transaction();
    for (int g = 0; g < Grades; ++g) {
        const int mix = module.InsertMix(QStringLiteral("Сорт %1").arg(g + 1), {}, theme);
        for (int c = 0; c < 20; ++c) {
            const int name = int(random.bounded(MethodComponents));
            // Half the grades start every range at 0, so they match.
            const double lo = g % 2 == 0 ? 0.0 : random.bounded(2.0);
            module.InsertComponent(mix, lo, lo + 15 + random.bounded(20.0), componentName(name),
                                   componentName(name), false, false);
        }
    }
    db.commit();
}

QByteArray chromatogram(quint32 seed)
{
    MethodImage method;
    for (int i = 0; i < MethodComponents; ++i)
        method.addComp(componentName(i), 1);
    ChromImage image;
    image.setMethod(method);
    image.signal = {std::vector<rec::Integer>(Samples)};
    for (int s = 0; s < Samples; ++s)
        image.signal[0][std::size_t(s)] = s % 5000;
    QRandomGenerator random(seed);
    for (int i = 0; i < Identified; ++i) {
        const double conc = random.bounded(20.0);
        image.addIdent(i, conc, conc, conc, conc);
    }
    image.syncCounts();
    return image.write();
}

// Notes that a widget has had a paint event.
class PaintSeen : public QObject
{
public:
    explicit PaintSeen(QWidget *widget) { widget->installEventFilter(this); }
    bool seen = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            seen = true;
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());

    TempCatalogue catalogue;
    ScriptedDialogs dialogs;
    {
        TDBModule module(catalogue.path());
        fillCatalogue(module);
    }
    // Two chromatograms of different concentrations, opened in turn: every
    // load changes what the window shows.
    QTemporaryDir dir;
    const QStringList files = {dir.filePath(QStringLiteral("probe1.chr")),
                               dir.filePath(QStringLiteral("probe2.chr"))};
    for (int i = 0; i < files.size(); ++i)
        if (!writeFile(files[i], chromatogram(quint32(11 + i))))
            qFatal("cannot write %s", qPrintable(files[i]));
    const QString file = files[0];
    const auto fileOfRun = [&files](int run) { return files[run % files.size()]; };

    // The engine alone.
    TDBModule engine(catalogue.path());
    TChromModule engineChrom;
    std::vector<qint64> engineTimes;
    int matches = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (!engineChrom.LoadChromFile(fileOfRun(run), true, true, true))
            qFatal("the chromatogram did not load");
        engine.LoadIdents(engineChrom);
        engine.AllMixCompare();
        engineTimes.push_back(timer.nsecsElapsed());
        matches = engine.ResultTable().count();
    }

    // The window: the result page is the active one, so each load ends with
    // it painted.
    ProgramServices services(catalogue.path(), dialogs);
    TDBModule &db = services.module();
    TMainIdentForm form(services.controllers(), dialogs);
    form.FormCreate();
    form.show();
    form.LoadFile(file, 1);
    form.ShowPage(TMainIdentForm::ResultPage);
    form.repaint();
    QCoreApplication::processEvents();
    // As the program runs: the event loop paints what the load changed, the
    // result grid among it.
    PaintSeen resultPainted(form.findChild<QTableView *>(QStringLiteral("ResultGrid"))->viewport());
    std::vector<qint64> windowTimes;
    for (int run = 0; run < Runs; ++run) {
        resultPainted.seen = false;
        QElapsedTimer timer;
        timer.start();
        form.LoadFile(fileOfRun(run), 1);
        while (!resultPainted.seen)
            QCoreApplication::processEvents();
        windowTimes.push_back(timer.nsecsElapsed());
        QCoreApplication::processEvents();
    }
    std::vector<qint64> fullRepaintTimes;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        form.LoadFile(fileOfRun(run), 1);
        form.repaint();
        fullRepaintTimes.push_back(timer.nsecsElapsed());
        QCoreApplication::processEvents();
    }

    // Where the window's time goes.
    auto timed = [](const std::function<void()> &step) {
        std::vector<qint64> times;
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            step();
            times.push_back(timer.nsecsElapsed());
            QCoreApplication::processEvents();
        }
        return double(median(times)) / 1e6;
    };
    const double runMs = timed([&] { form.RunIdentification(); });
    const double chartMs = timed([&] { form.FillComponentArray(); });
    const double paintMs = timed([&] { form.repaint(); });
    int loads = 0;
    const double loadMs = timed([&] { form.LoadFile(fileOfRun(loads++), 1); });
    const double resultPaintMs = timed([&] {
        resultPainted.seen = false;
        form.findChild<QTableView *>(QStringLiteral("ResultGrid"))->viewport()->update();
        while (!resultPainted.seen)
            QCoreApplication::processEvents();
    });
    const double detachMs = timed([&] {
        form.DisableGrids();
        form.EnableGrids();
    });
    const double suspendMs = timed([&] {
        MixTable(db).disableControls();
        MixTable(db).enableControls();
    });
    const double scrollMs = timed([&] { db.MixTableAfterScroll(); });
    const double compareMs = timed([&] { db.AllMixCompare(); });
    std::printf(
        "  detach+attach %.2f, suspend grades %.2f, after scroll %.2f, AllMixCompare %.2f\n",
        detachMs, suspendMs, scrollMs, compareMs);

    const double engineMs = double(median(engineTimes)) / 1e6;
    const double windowMs = double(median(windowTimes)) / 1e6;
    std::printf("%d samples, %d identified, %d grades (%d matching), median of %d runs\n", Samples,
                Identified, Grades, matches, Runs);
    std::printf("engine (load + LoadIdents + AllMixCompare): %8.2f ms\n", engineMs);
    const double fullMs = double(median(fullRepaintTimes)) / 1e6;
    std::printf("window (LoadFile + result page painted):    %8.2f ms  (%.2fx the engine)\n",
                windowMs, windowMs / engineMs);
    std::printf("  of which RunIdentification %.2f ms, FillComponentArray %.2f ms, painting the"
                " result grid %.2f ms\n",
                runMs, chartMs, resultPaintMs);
    std::printf("LoadFile alone %.2f ms\n", loadMs);
    std::printf(
        "for reference, LoadFile + whole window repainted: %.2f ms (whole window %.2f ms)\n",
        fullMs, paintMs);
    const bool ok = windowMs <= 2 * engineMs;
    std::printf("%s\n", ok ? "PASS: the window takes at most twice the engine"
                           : "FAIL: the window takes more than twice the engine");
    return ok ? 0 : 1;
}
