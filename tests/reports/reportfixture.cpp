/*
 * Builds a real report setup over a temporary catalogue and offers helpers that fill and steer it
 * in tests. The constructor creates the database module on the catalogue's path, then the reports
 * on that module and the switches, then the printing on the reports and the chrom module. Members
 * are built in header order, so each part exists before the next one takes a reference to it. The
 * helpers insert types and grades with components and ratios, make a type current, load
 * chromatogram rows and method names, and run a comparison whenever the grade cursor moves.
 */
#include "reportfixture.h"
#include "moduletables.h"

#include "insertratio.h"
#include "refusededits.h"
#include <QHash>

ReportFixture::ReportFixture()
    : module(std::make_unique<TDBModule>(catalogue.path()))
    , chrom(std::make_unique<TChromModule>())
    , reports(std::make_unique<TDBReports>(*module, switches))
    , printing(std::make_unique<PrintReports>(*reports, *chrom))
{
    showRefusedEdits(*module, dialogs);
}

ReportFixture::~ReportFixture() = default;

int ReportFixture::addType(const QString &name, const QString &comment)
{
    return module->InsertTheme(name, comment);
}

int ReportFixture::addGrade(int type, const QString &name, const std::vector<Component> &components,
                            const std::vector<Ratio> &ratios, const QString &comment)
{
    // Each component's id is stored under its name so ratios can refer to components by name; a
    // repeated name keeps the last id.
    const int mix = module->InsertMix(name, comment, type);
    QHash<QString, int> keys;
    for (const Component &c : components)
        keys[c.name] = module->InsertComponent(mix, c.min, c.max, c.name,
                                               QStringLiteral("ГОСТ ") + c.name, c.off, c.group);
    // A ratio naming an unknown component gets 0 from keys.value for that side.
    for (const Ratio &r : ratios)
        insertRatio(*module, mix, keys.value(r.dividend), keys.value(r.divisor), r.min, r.max,
                    r.off);
    return mix;
}

void ReportFixture::selectType(int type)
{
    // The table is re-read first so that types inserted since the last read can be located.
    ThemeTable(*module).requery();
    ThemeTable(*module).locate(QStringLiteral("Theme"), type);
}

void ReportFixture::setChromatogram(const QString &text)
{
    std::vector<InMixRow> rows;
    QStringList names;
    // For "A=8; B=2" this gives rows (1, "A", 8) and (2, "B", 2), numbered from 1 in text order;
    // empty pieces between semicolons are skipped.
    for (const QString &item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = item.section(QLatin1Char('='), 0, 0).trimmed();
        rows.push_back(
            {int(rows.size()) + 1, name, item.section(QLatin1Char('='), 1).toDouble(), false});
        names << name;
    }
    ModuleTablesForTests::inMix(*module).assign(rows);
    module->SetMethodNames(MethodNames(names, {}));
}

void ReportFixture::compareOnScroll()
{
    // The deviation CompareOneMix writes is discarded; only the comparison's side effects matter
    // here.
    QObject::connect(module.get(), &TDBModule::gradeScrolled, module.get(), [this] {
        double deviation = 0;
        module->CompareOneMix(deviation);
    });
    // Scroll events are allowed only after the handler is connected.
    module->SetAllowScrollEvent(true);
}

int ReportFixture::currentTheme() const
{
    return ThemeTable(*module).asInt(QStringLiteral("Theme"));
}

int ReportFixture::currentMix() const
{
    // Returns -1 when no grade is present instead of reading a field from an empty table.
    return MixTable(*module).isEmpty() ? -1 : MixTable(*module).asInt(QStringLiteral("Mix"));
}
