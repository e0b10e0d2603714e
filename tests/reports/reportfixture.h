#pragma once

#include "printreports.h"
#include "scripteddialogs.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "tdbreports.h"
#include "tempcatalogue.h"
#include "treportvisibe.h"

#include <QStringList>
#include <memory>
#include <vector>

// A real catalogue in a temporary folder with the modules a report run uses:
// the database module, the switches, the report datasets and templates, and
// the print functions.
class ReportFixture
{
public:
    struct Component {
        QString name;
        double min;
        double max;
        bool group = false;
        bool off = false;
    };
    struct Ratio {
        QString dividend;
        QString divisor;
        double min;
        double max;
        bool off = false;
    };

    ReportFixture();
    ~ReportFixture();

    int addType(const QString &name, const QString &comment = {});
    // A grade of the type with its components (GostName "ГОСТ " + name) and
    // ratios between them.
    int addGrade(int type, const QString &name, const std::vector<Component> &components = {},
                 const std::vector<Ratio> &ratios = {}, const QString &comment = {});
    // Makes the type current (grades re-read, first grade current).
    void selectType(int type);
    // The chromatogram's components, "A=8; B=2", every name known to the method.
    void setChromatogram(const QString &text);
    // Comparing the grade the grade cursor reaches, as the window does.
    void compareOnScroll();

    int currentTheme() const;
    int currentMix() const;

    TempCatalogue catalogue;
    ScriptedDialogs dialogs;
    std::unique_ptr<TDBModule> module;
    std::unique_ptr<TChromModule> chrom;
    TReportVisibe switches;
    std::unique_ptr<TDBReports> reports;
    std::unique_ptr<PrintReports> printing;
};
