// Shows the print settings dialog on one of its pages, or the previewer with a
// comparison report, on example data, for looking at them and taking screenshots
// (tools/screenshots-print.sh). Prints the window's id once it is on screen and
// runs until closed.
//
// usage: print_showcase mix|mix-range|results|compare|preview
#include "displaysuspension.h"
#include "identificationsession.h"
#include "moduletables.h"
#include "reportpreview.h"
#include "scripteddialogs.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"
#include "tprintform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

// One component's allowed range (min to max) and the value the showcase's chromatogram reports for
// it. The name is UTF-8 text and goes through QString::fromUtf8.
struct Demand {
    const char *name;
    double min;
    double max;
    double measured;
};

// Each of the eight grades gets all nine components, and the measured values fill the
// chromatogram's rows in this same order.
const Demand Demands[] = {
    {"Бутан", 0.5, 1.5, 0.8},   {"Изопентан", 8, 12, 9.4}, {"н-Пентан", 3, 5, 4.1},
    {"Бензол", 0, 1, 0.9},      {"Толуол", 9, 14, 11.6},   {"Этилбензол", 1.5, 3, 2.2},
    {"м,п-Ксилолы", 5, 8, 7.9}, {"о-Ксилол", 2, 4, 3.4},   {"Олефины", 10, 18, 15.2},
};

// A type of eight grades with the demands above, a little wider for each grade;
// the chromatogram holds the measured values.
void fillCatalogue(TDBModule &db)
{
    const int type = db.InsertTheme(QStringLiteral("Бензины автомобильные"),
                                    QStringLiteral("Бензины по ГОСТ 32513"));
    for (int k = 0; k < 8; ++k) {
        // The names step by two: k = 0 gives АИ-80-К5 and k = 7 gives АИ-94-К5.
        const int grade = db.InsertMix(QStringLiteral("АИ-%1-К5").arg(80 + k * 2), QString(), type);
        // The bounds widen by 2% per grade. For k = 3, Толуол gets 9 × 0.94 = 8.46 to 14 × 1.06 =
        // 14.84, so later grades admit more of the measured values.
        for (const Demand &d : Demands)
            db.InsertComponent(grade, d.min * (1 - 0.02 * k), d.max * (1 + 0.02 * k),
                               QString::fromUtf8(d.name), QString::fromUtf8(d.name), false, false);
    }
    // The type table is re-read so that the inserted type is among its rows before locate makes it
    // current.
    ThemeTable(db).requery();
    ThemeTable(db).locate(QStringLiteral("Theme"), type);
    std::vector<InMixRow> rows;
    QStringList names;
    for (const Demand &d : Demands) {
        // Row numbers start at 1 and come from the vector's size before the push.
        rows.push_back({int(rows.size()) + 1, QString::fromUtf8(d.name), d.measured, false});
        names << QString::fromUtf8(d.name);
    }
    ModuleTablesForTests::inMix(db).assign(rows);
    db.SetMethodNames(MethodNames(names, {}));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Without an argument the mix page is shown.
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("mix");

    TempCatalogue catalogue;
    ScriptedDialogs dialogs;
    TDBModule db(catalogue.path());
    TChromModule chrom;
    fillCatalogue(db);
    IdentificationSession session(db, chrom);
    // Disable and enable do nothing here; PrintController is simply handed a DisplayControls
    // object.
    struct : DisplayControls {
        void disableControls() override {}
        void enableControls() override {}
    } noGrids;
    PrintController print(session, dialogs, noGrids);
    TPrintForm form(print, dialogs);
    form.Printing().SetMinAssRecNo(db.AllMixCompare());
    // Scroll events are allowed first so that gradeScrolled fires. Each one re-runs CompareOneMix
    // for the grade now current and drops the deviation it returns.
    db.SetAllowScrollEvent(true);
    QObject::connect(&db, &TDBModule::gradeScrolled, &db, [&db] {
        double deviation = 0;
        db.CompareOneMix(deviation);
    });
    db.SetPrintedProbe(QStringLiteral("Проба № 17, бензин с АЗС № 4\n"));
    db.SetPrintedEnding(QStringLiteral("Образец соответствует марке АИ-92-К5.\n"));
    db.SetPrintedOperator(QStringLiteral("Петрова А. В."));

    std::unique_ptr<QWidget> window;
    if (what == QLatin1String("mix") || what == QLatin1String("mix-range")) {
        form.PrepareToShow(true, TPrintForm::MixSheet);
        // The button is clicked as a user would click it, so the form reacts as to a real choice
        // of print type.
        if (what == QLatin1String("mix-range"))
            form.PrintTypeSelect()->button(2)->click();
    } else if (what == QLatin1String("results")) {
        form.PrepareToShow(false, TPrintForm::ResultSheet);
    } else if (what == QLatin1String("compare")) {
        form.PrepareToShow(true, TPrintForm::CompareSheet);
    } else if (what == QLatin1String("preview")) {
        // The comparison runs once before the report is built, so the report has results to show.
        double deviation = 0;
        db.CompareOneMix(deviation);
        form.Printing().Settings.CompareCheckBox = {true, true, true, true};
        // window owns the preview. The form itself stays hidden in this mode.
        auto *preview = new ReportPreview(form.Printing().PrintCompareReport(), form.Printer(),
                                          dialogs, form.Exports());
        window.reset(preview);
    } else {
        // Any other argument prints the usage and exits with 2 before a window exists.
        std::fprintf(stderr, "usage: print_showcase mix|mix-range|results|compare|preview\n");
        return 2;
    }
    // Either the preview or the form, whichever the argument chose.
    QWidget *shown = window ? window.get() : &form;
    shown->show();
    // The id is printed 700 ms after show(), so the window is on screen when a screenshot script
    // reads it. Qt::endl flushes the line at once.
    QTimer::singleShot(700, [shown] { QTextStream(stdout) << shown->winId() << Qt::endl; });
    return app.exec();
}
