// The catalogue report of a type with 1,000 grades of 20 components each:
// prepared (both passes), then drawn to PDF, in one run. Passes when preparing
// takes at most as long as drawing.
#include "printreports.h"
#include "reportrenderer.h"
#include "scripteddialogs.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "tdbreports.h"
#include "tempcatalogue.h"
#include "treportvisibe.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

namespace {

constexpr int Grades = 1000;
constexpr int ComponentsPerGrade = 20;

void exec(QSqlQuery &query)
{
    if (!query.exec())
        qFatal("%s", qPrintable(query.lastError().text()));
}

int fillCatalogue(TDBModule &module)
{
    const int theme = module.InsertTheme(QStringLiteral("Большой тип"),
                                         QStringLiteral("Тип для измерения скорости отчёта"));
    QSqlDatabase db = module.IdentConnect();
    db.transaction();
    QRandomGenerator random(42);
    QSqlQuery mix(db);
    mix.prepare(QStringLiteral("INSERT INTO Mixs (Name, Theme, Comment) VALUES (?, ?, ?)"));
    QSqlQuery component(db);
    component.prepare(QStringLiteral("INSERT INTO Components (Mix, Name, GostName, MinConc, "
                                     "MaxConc, Enabled, IsGroup) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (int g = 0; g < Grades; ++g) {
        mix.addBindValue(QStringLiteral("Сорт %1").arg(g + 1));
        mix.addBindValue(theme);
        mix.addBindValue(QStringLiteral("Описание сорта %1").arg(g + 1));
        exec(mix);
        const int mixKey = mix.lastInsertId().toInt();
        for (int c = 0; c < ComponentsPerGrade; ++c) {
            // Bounds as people type them: at most two decimals.
            const double lo = random.bounded(3) == 0 ? 0.0 : random.bounded(5000) / 100.0;
            component.addBindValue(mixKey);
            component.addBindValue(QStringLiteral("Компонент %1").arg(c + 1));
            component.addBindValue(QStringLiteral("Компонент по ГОСТ номер %1").arg(c + 1));
            component.addBindValue(lo);
            component.addBindValue(lo + random.bounded(6000) / 100.0);
            component.addBindValue(random.bounded(10) == 0);
            component.addBindValue(random.bounded(8) == 0);
            exec(component);
        }
    }
    db.commit();
    return theme;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TempCatalogue catalogue;
    ScriptedDialogs dialogs;
    TDBModule module(catalogue.path());
    std::printf("building %d grades x %d components...\n", Grades, ComponentsPerGrade);
    const int theme = fillCatalogue(module);
    module.ThemeTable().requery();
    module.ThemeTable().locate(QStringLiteral("Theme"), theme);

    TChromModule chrom;
    TReportVisibe switches;
    TDBReports reports(module, switches);
    PrintReports printing(reports, chrom);
    printing.Settings.PrintTypeSelect = 1;
    printing.Settings.MixDetailBox = {true, false, true};

    QElapsedTimer timer;
    timer.start();
    const PreparedReport report = printing.PrintMixReport();
    const double prepareMs = timer.nsecsElapsed() / 1e6;

    const QString path = catalogue.folder() + QStringLiteral("/catalogue.pdf");
    timer.restart();
    ReportRenderer::writePdf(report, path);
    const double drawMs = timer.nsecsElapsed() / 1e6;

    std::printf("pages:              %d\n", report.pageCount());
    std::printf("prepare (2 passes): %8.1f ms\n", prepareMs);
    std::printf("draw to PDF:        %8.1f ms\n", drawMs);
    std::printf("PDF size:           %lld bytes\n", static_cast<long long>(QFileInfo(path).size()));
    std::printf("prepare / draw:     %8.2f (limit 1)\n", prepareMs / drawMs);
    return prepareMs <= drawMs ? 0 : 1;
}
