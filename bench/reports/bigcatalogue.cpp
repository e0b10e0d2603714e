/*
 * Writes the report benchmark's type: a theme with a description, then the given number of grades,
 * each with a comment and ComponentsPerGrade components, inserted through two statements prepared
 * once and rebound per row inside one transaction; returns the theme's key. Component names repeat
 * from grade to grade but never within one.
 */
#include "bigcatalogue.h"
#include "storeconnection.h"

#include "benchsql.h"
#include "sqlstatement.h"
#include "tdbmodule.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace BigCatalogue {

int fill(TDBModule &module, int grades)
{
    const int theme = module.InsertTheme(QStringLiteral("Большой тип"),
                                         QStringLiteral("Тип для измерения скорости отчёта"));
    QSqlDatabase db = moduleConnection(module);
    db.transaction();
    QRandomGenerator random(42);
    QSqlQuery mix(db);
    mix.prepare(QStringLiteral("INSERT INTO Mixs (Name, Theme, Comment) VALUES (?, ?, ?)")
                + SqlStatement::returning(QStringLiteral("Mix")));
    QSqlQuery component(db);
    component.prepare(QStringLiteral("INSERT INTO Components (Mix, Name, GostName, MinConc, "
                                     "MaxConc, Enabled, IsGroup) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (int g = 0; g < grades; ++g) {
        mix.addBindValue(QStringLiteral("Сорт %1").arg(g + 1));
        mix.addBindValue(theme);
        mix.addBindValue(QStringLiteral("Описание сорта %1").arg(g + 1));
        const int mixKey = insertedKey(db, mix);
        for (int c = 0; c < ComponentsPerGrade; ++c) {
            // Bounds as people type them: at most two decimals.
            const double lo = random.bounded(3) == 0 ? 0.0 : random.bounded(5000) / 100.0;
            component.addBindValue(mixKey);
            component.addBindValue(QStringLiteral("Компонент %1").arg(c + 1));
            component.addBindValue(QStringLiteral("Компонент по ГОСТ номер %1").arg(c + 1));
            component.addBindValue(lo);
            component.addBindValue(lo + random.bounded(6000) / 100.0);
            // Enabled comes out true for about one component in ten, IsGroup for about one in
            // eight.
            component.addBindValue(SqlStatement::toSqlValue(random.bounded(10) == 0));
            component.addBindValue(SqlStatement::toSqlValue(random.bounded(8) == 0));
            // Components are run without reading their keys, since nothing later refers to them.
            exec(component);
        }
    }
    db.commit();
    return theme;
}

} // namespace BigCatalogue
