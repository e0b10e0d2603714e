/*
 * Fills a catalogue with the identification benchmarks' big type and sets a module up to compare a
 * chromatogram against it. fill writes the type, then for each grade a mix row, its components and
 * its ratios through three statements prepared once and rebound per row, all inside one
 * transaction. prepareComparison takes the key fill returned, makes that type current, hands the
 * module generated chromatogram components and method names, and places the grade cursor, so it
 * must run after fill.
 */
#include "bigtype.h"
#include "storeconnection.h"

#include "benchsql.h"
#include "moduletables.h"
#include "sqlstatement.h"
#include "tdbmodule.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <vector>

namespace BigType {

// fill and prepareComparison both build names here, so a grade component drawn with index i and
// the chromatogram's component i carry the same text.
QString componentName(int i)
{
    return QStringLiteral("Компонент %1").arg(i);
}

// The type's grades, components and ratios, written in one transaction.
int fill(TDBModule &module)
{
    const int theme = module.InsertTheme(QStringLiteral("Большой тип"), {});
    QSqlDatabase db = moduleConnection(module);
    // Every insert below runs in this one transaction and is committed together at the end.
    db.transaction();
    QRandomGenerator random(42);
    QSqlQuery mix(db);
    // Each statement is prepared once and rebound for every row; addBindValue fills the
    // placeholders in order, so the bind calls must follow the column list.
    mix.prepare(QStringLiteral("INSERT INTO Mixs (Name, Theme) VALUES (?, ?)")
                + SqlStatement::returning(QStringLiteral("Mix")));
    QSqlQuery component(db);
    component.prepare(QStringLiteral("INSERT INTO Components (Mix, Name, GostName, MinConc, "
                                     "MaxConc, Enabled, IsGroup) VALUES (?, ?, ?, ?, ?, ?, 0)")
                      + SqlStatement::returning(QStringLiteral("Component")));
    QSqlQuery ratio(db);
    ratio.prepare(QStringLiteral("INSERT INTO Divides (Mix, CompIndex1, CompIndex2, MinConc, "
                                 "MaxConc, Enabled) VALUES (?, ?, ?, ?, ?, 0)"));
    for (int g = 0; g < Grades; ++g) {
        mix.addBindValue(QStringLiteral("Сорт %1").arg(g + 1));
        mix.addBindValue(theme);
        // The new grade's key becomes the Mix of each of its components and ratios.
        const int mixKey = insertedKey(db, mix);
        std::vector<int> keys;
        for (int c = 0; c < ComponentsPerGrade; ++c) {
            // Mostly names the chromatogram holds, some it lacks.
            const int name = int(random.bounded(Identified + 60));
            // About one in three components gets a lower bound of 0; the rest get one in [0, 50),
            // and the upper bound adds [0, 60): lo 12.5 with a draw of 30 gives 12.5..42.5.
            const double lo = random.bounded(3) == 0 ? 0.0 : random.bounded(50.0);
            component.addBindValue(mixKey);
            component.addBindValue(componentName(name));
            component.addBindValue(QStringLiteral("ГОСТ ") + componentName(name));
            component.addBindValue(lo);
            component.addBindValue(lo + random.bounded(60.0));
            component.addBindValue(SqlStatement::toSqlValue(random.bounded(10) == 0));
            // Keys are kept in insertion order so the ratios can pair them; names are drawn with
            // replacement, so one grade may hold the same name twice.
            keys.push_back(insertedKey(db, component));
        }
        // Ratio r pairs components 2r and 2r+1, so 5 ratios use components 0..9, which needs
        // ComponentsPerGrade of at least 10; MinConc in [0, 1) stays below MaxConc in [1, 6).
        for (int r = 0; r < RatiosPerGrade; ++r) {
            ratio.addBindValue(mixKey);
            ratio.addBindValue(keys[std::size_t(r * 2)]);
            ratio.addBindValue(keys[std::size_t(r * 2 + 1)]);
            ratio.addBindValue(random.bounded(1.0));
            ratio.addBindValue(1 + random.bounded(5.0));
            exec(ratio);
        }
    }
    db.commit();
    return theme;
}

void prepareComparison(TDBModule &module, int theme)
{
    // Requeried first so the freshly inserted type can be located.
    ThemeTable(module).requery();
    ThemeTable(module).locate(QStringLiteral("Theme"), theme);
    if (MixTable(module).recordCount() != Grades)
        qFatal("the type has %d grades", MixTable(module).recordCount());

    QStringList method;
    std::vector<InMixRow> inMix;
    QRandomGenerator random(7);
    for (int i = 0; i < Identified; ++i) {
        method << componentName(i);
        // Chromatogram keys run 1..Identified, with concentrations in [0, 80) from their own seed.
        inMix.push_back({i + 1, componentName(i), random.bounded(80.0), false});
    }
    ModuleTablesForTests::inMix(module).assign(inMix);
    module.SetMethodNames(MethodNames(method, {}));
    // With 5,000 grades the cursor starts at row 2,500.
    MixTable(module).setRecNo(Grades / 2);
}

} // namespace BigType
