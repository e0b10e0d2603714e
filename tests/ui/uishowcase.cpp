// Shows one of the chart and dialog widgets with example data, for looking at
// them and taking screenshots (tools/screenshots-chart.sh). Prints the window's
// id once it is on screen and runs until closed.
//
// usage: ui_showcase chart|chart-zoomed|chart-empty|chart-one|themes|ratio|about|open-file|
//                    print-dialog|server-wait|main-server [PAGE]|main-undo FILE|history|
//                    history-undo FILE|
//                    help [SECTION]
#include "audithistorymodel.h"
#include "cataloguecontroller.h"
#include "cataloguecopy.h"
#include "cataloguegrid.h"
#include "cataloguegridmodel.h"
#include "cataloguestore.h"
#include "examplecatalogue.h"
#include "helpwindow.h"
#include "moduletables.h"
#include "programservices.h"
#include "qttranslations.h"
#include "russianfiledialog.h"
#include "scripteddialogs.h"
#include "serverconnection.h"
#include "serverwaitdialog.h"
#include "silentserver.h"
#include "sqlstatement.h"
#include "storeconnection.h"
#include "tchrommodule.h"
#include "tcompdivideform.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"
#include "testserver.h"
#include "tfabout.h"
#include "thistoryform.h"
#include "tmainidentform.h"
#include "tresultchart.h"
#include "tthemelistform.h"
#include "windowfont.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <memory>

namespace {

InDBRow row(const QString &name, double conc, double min, double max)
{
    InDBRow r;
    r.Name = r.GostName = name;
    r.Conc = conc;
    r.Min = min;
    r.Max = max;
    r.Average = (min + max) / 2;
    return r;
}

std::vector<InDBRow> exampleRows()
{
    std::vector<InDBRow> rows = {
        row("Бутан", 0.8, 0.5, 1.5),       row("Изопентан", 9.4, 8.0, 12.0),
        row("н-Пентан", 4.1, 3.0, 5.0),    row("Бензол", 0.9, 0.0, 1.0),
        row("Толуол", 11.6, 9.0, 14.0),    row("Этилбензол", 2.2, 1.5, 3.0),
        row("м,п-Ксилолы", 7.9, 5.0, 8.0), row("о-Ксилол", 3.4, 2.0, 4.0),
        row("МТБЭ", 0.0, 5.0, 10.0),       row("Ароматические углеводороды", 33.0, 25.0, 35.0),
        row("Олефины", 15.2, 10.0, 18.0),
    };
    InDBRow ratio = row("Толуол/Бензол", 12.9, 8.0, 16.0);
    ratio.Divide = true;
    ratio.Average.reset();
    rows.push_back(ratio);
    return rows;
}

// A catalogue with a few types and a grade whose components the ratio dialog lists.
void fillCatalogue(TDBModule &db)
{
    const int petrol = db.InsertTheme(QStringLiteral("Бензины автомобильные"), QString());
    for (const char *name : {"Дизельное топливо", "Керосин авиационный", "Газовый конденсат",
                             "Растворители нефтяные", "Пользовательский тип №1"})
        db.InsertTheme(QString::fromUtf8(name), QString());
    const int grade = db.InsertMix(QStringLiteral("АИ-95-К5"), QString(), petrol);
    for (const InDBRow &r : exampleRows()) {
        if (r.Divide)
            continue;
        db.InsertComponent(grade, r.Min, r.Max, r.Name, r.GostName, false,
                           r.Name.startsWith(QStringLiteral("Аром")) || r.Name == "Олефины");
    }
    ThemeTable(db).requery();
}

// The main window shown on a new example catalogue in file, with the maximum
// limits of both components of "Дизельное топливо" changed in its grid as an
// operator types them.
struct DieselEdits {
    explicit DieselEdits(const QString &file)
        : services(created(file), dialogs)
        , form(services.controllers(), dialogs)
    {
        form.FormCreate();
        form.show();
        TDBModule &db = services.module();
        ThemeTable(db).locate(QStringLiteral("Name"), QStringLiteral("Дизельное топливо"));
        form.MainPageControl()->setCurrentIndex(TMainIdentForm::ComponentPage);
        CatalogueGrid *grid = form.CompGrid();
        CatalogueGridModel &model = *grid->gridModel();
        const int column = model.columnOf(QStringLiteral("MaxConc"));
        for (const auto &[row, value] : {std::pair{0, "97,5"}, std::pair{1, "5"}}) {
            grid->setCurrentIndex(model.index(row, column));
            model.setData(model.index(row, column), QString::fromUtf8(value));
            grid->setCurrentIndex(model.index(row + 1, column));
        }
    }

    ScriptedDialogs dialogs;
    ProgramServices services;
    TMainIdentForm form;

private:
    static const QString &created(const QString &file)
    {
        ExampleCatalogue::create(file);
        return file;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    WindowFont::applyToApplication(); // as the program does
    InstallQtTranslations(app);
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("chart");

    if (what == QLatin1String("server-wait")) {
        // The wait for a server that never answers, as the program shows it at
        // start; it ends at the address's time-out or with "Отмена".
        SilentServer silent;
        ServerWaitDialog wait(silent.url(30), 0);
        QTimer::singleShot(1500, [&wait] { QTextStream(stdout) << wait.winId() << Qt::endl; });
        wait.run();
        return 0;
    }
    if (what == QLatin1String("server-down")) {
        // The start on a server that refuses (nothing listens on its port):
        // the failure said in the wait window with "Повторить" and "Выход".
        ServerWaitDialog wait(QStringLiteral("postgresql://127.0.0.1:1/velmar"), 0);
        wait.offerRetry(QStringLiteral("Выход"));
        QTimer::singleShot(1500, [&wait] { QTextStream(stdout) << wait.winId() << Qt::endl; });
        wait.run();
        return 0;
    }
    if (what == QLatin1String("main-server")) {
        // The main window on the example catalogue on a server of its own.
        TestServer server;
        if (!server.isRunning()) {
            std::fprintf(stderr, "ui_showcase: %s\n", qPrintable(server.error()));
            return 1;
        }
        const QString url = server.url(server.createDatabase());
        QTemporaryDir folder;
        const QString example = folder.filePath(QStringLiteral("example.db"));
        ExampleCatalogue::create(example);
        ServerConnection::createCatalogue(url);
        CatalogueCopy::copy(example, url, false);
        ScriptedDialogs dialogs;
        ProgramServices services(url, dialogs);
        TMainIdentForm form(services.controllers(), dialogs);
        form.FormCreate();
        form.show();
        // A page number after the name: an example chromatogram is opened
        // and that page shown.
        if (argc > 2) {
            form.LoadFile(QStringLiteral(VELMAR_EXAMPLES_DIR "/lpg-pt-spbt.chr"), 1);
            form.MainPageControl()->setCurrentIndex(QString::fromLocal8Bit(argv[2]).toInt());
        }
        QTimer::singleShot(1500, [&form] { QTextStream(stdout) << form.winId() << Qt::endl; });
        return app.exec();
    }

    if (what == QLatin1String("history-undo") && argc > 2) {
        // «Журнал изменений» opened from the main window on the example
        // catalogue file given, after the limits of both components of
        // "Дизельное топливо" were changed in the grid, both undone and the
        // first redone: the trail shows each undo and the redo as an entry of
        // its own.
        DieselEdits scene(QString::fromLocal8Bit(argv[2]));
        TMainIdentForm &form = scene.form;
        for (int step = 0; step < 2; ++step)
            form.CatalogueCommands().undo();
        form.CatalogueCommands().redo();
        QTimer::singleShot(500, &form, [&form] {
            QTimer::singleShot(1000, [] {
                for (QWidget *widget : QApplication::topLevelWidgets())
                    if (qobject_cast<THistoryForm *>(widget) && widget->isVisible())
                        QTextStream(stdout) << widget->winId() << Qt::endl;
            });
            form.findChild<QAction *>(QStringLiteral("HistoryAction"))->trigger();
        });
        return app.exec();
    }

    if (what == QLatin1String("main-undo") && argc > 2) {
        // The main window on the example catalogue file given, after two limits
        // of "Дизельное топливо" were changed in the grid and the second undone,
        // with the Редактирование menu open.
        DieselEdits scene(QString::fromLocal8Bit(argv[2]));
        TMainIdentForm &form = scene.form;
        form.CatalogueCommands().undo();
        QTimer::singleShot(1000, [&form] {
            for (QMenu *menu : form.menuBar()->findChildren<QMenu *>())
                if (menu->title() == QStringLiteral("&Редактирование"))
                    form.menuBar()->setActiveAction(menu->menuAction());
        });
        QTimer::singleShot(1500, [&form] { QTextStream(stdout) << form.winId() << Qt::endl; });
        return app.exec();
    }

    TempCatalogue catalogue;
    ScriptedDialogs dialogs;
    TDBModule db(catalogue.path());
    fillCatalogue(db);

    CatalogueUndo undo(storeOf(db));
    CatalogueController catalogueCommands(db, undo, dialogs);
    std::unique_ptr<QWidget> window;
    if (what.startsWith(QLatin1String("chart"))) {
        auto *chart = new TResultChart;
        chart->resize(880, 560);
        if (what == QLatin1String("chart-one"))
            // One demand: its values are marks, the least of them on the base line.
            chart->FillComponentArray({row("Бензол", 0.9, 0.0, 1.0)}, 1);
        else if (what != QLatin1String("chart-empty"))
            chart->FillComponentArray(exampleRows(), 1);
        window.reset(chart);
        if (what == QLatin1String("chart-zoomed")) {
            chart->show();
            QApplication::processEvents();
            const QRectF plot = chart->chart()->plotArea();
            chart->ZoomTo(QRectF(plot.left() + plot.width() * 0.25,
                                 plot.top() + plot.height() * 0.3, plot.width() * 0.4,
                                 plot.height() * 0.7));
        }
    } else if (what == QLatin1String("themes")) {
        db.FillThemeMemoryList();
        window = std::make_unique<TThemeListForm>(catalogueCommands);
    } else if (what == QLatin1String("ratio")) {
        window = std::make_unique<TCompDivideForm>(catalogueCommands);
    } else if (what == QLatin1String("history")) {
        // «Журнал изменений» over the rows the example data wrote, with a
        // limit changed afterwards, a type duplicated and the copy replaced by
        // an import of itself, at the main window's size; the replacement
        // (the newest entry) opened to its rows.
        SqlStatement::execute(moduleConnection(db),
                              QStringLiteral("UPDATE Components SET MaxConc = MaxConc + 0.5"), {});
        {
            CatalogueStore store(catalogue.path(), 5000);
            const int copy = store.duplicateType(store.types().first().key,
                                                 QStringLiteral("Бензины лаборатории"));
            store.importTypes(store.exportTypes({copy}), std::nullopt,
                              ExchangeCatalogue::NameTaken::Replace);
        }
        auto history = std::make_unique<THistoryForm>(catalogueCommands, dialogs);
        history->resize(890, 627);
        history->Grid()->expand(history->Model()->index(0, 0));
        history->Grid()->setCurrentIndex(history->Model()->index(0, 0));
        window = std::move(history);
    } else if (what == QLatin1String("help")) {
        // The guide in the help window, at the section named after the view
        // ("help mixes"), as F1 on that page opens it.
        auto help = std::make_unique<HelpWindow>(QStringLiteral(VELMAR_HELP_FILE));
        help->showSection(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
        window = std::move(help);
    } else if (what == QLatin1String("about")) {
        window = std::make_unique<TFAbout>();
    } else if (what == QLatin1String("open-file")) {
        // Qt's own dialog, as the window asks for a chromatogram.
        auto dialog = std::make_unique<RussianFileDialog>(
            nullptr, QStringLiteral("Открыть хроматограмму"), QStringLiteral(VELMAR_EXAMPLES_DIR),
            QStringLiteral("Хроматограммы (*.chr);;Все файлы (*)"));
        window = std::move(dialog);
    } else if (what == QLatin1String("print-dialog")) {
        static QPrinter printer;
        auto dialog = std::make_unique<QPrintDialog>(&printer);
        dialog->setWindowTitle(QStringLiteral("Настройка печати"));
        window = std::move(dialog);
    } else {
        std::fprintf(stderr,
                     "usage: ui_showcase chart|chart-zoomed|chart-empty|themes|ratio|history|about|"
                     "open-file|print-dialog|server-wait|main-server\n");
        return 2;
    }

    window->show();
    // The id once the window is mapped and painted.
    QTimer::singleShot(500, [&window] { QTextStream(stdout) << window->winId() << Qt::endl; });
    return app.exec();
}
