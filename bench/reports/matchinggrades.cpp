/*
 * Reads grade ДТ-Л of the diesel type, with its components and ratios, into memory through a
 * connection of its own. It then inserts the copies in one transaction. Each copy gets fresh
 * component rows, and its ratios are rewritten to point at those new component keys. The
 * connection lives in an inner block so that every query on it is gone before the connection's
 * name is removed.
 */
#include "reports/matchinggrades.h"

#include "benchsql.h"
#include "sqlstatement.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <vector>

namespace MatchingGrades {

void copyGrade(const QString &dbPath, int matching)
{
    {
        // A named connection, so the program's default connection is left alone; the name is
        // released again at the end.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("b"));
        db.setDatabaseName(dbPath);
        if (!db.open())
            qFatal("%s", qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT m.Mix, m.Theme FROM Mixs m JOIN Themes t ON "
                                     "t.Theme = m.Theme WHERE t.Name = ? AND m.Name = 'ДТ-Л'"));
        query.addBindValue(DieselType);
        exec(query);
        if (!query.next())
            qFatal("no grade ДТ-Л in the example catalogue");
        const int source = query.value(0).toInt();
        const int theme = query.value(1).toInt();

        // The source component's key is kept beside its values so the copies' ratios can be
        // remapped from it.
        struct Component {
            int key;
            QVariantList values;
        };
        std::vector<Component> components;
        query.prepare(QStringLiteral("SELECT Component, Name, GostName, MinConc, MaxConc, IsGroup, "
                                     "Enabled FROM Components WHERE Mix = ?"));
        query.addBindValue(source);
        exec(query);
        // Values are kept in SELECT order, which is the insert's column order after Mix, so they
        // bind one after another.
        while (query.next())
            components.push_back({query.value(0).toInt(),
                                  {query.value(1), query.value(2), query.value(3), query.value(4),
                                   query.value(5), query.value(6)}});
        // The first two entries are component keys of the source grade; the rest are bound
        // unchanged.
        std::vector<QVariantList> ratios;
        query.prepare(QStringLiteral(
            "SELECT CompIndex1, CompIndex2, MinConc, MaxConc, Enabled FROM Divides WHERE Mix = ?"));
        query.addBindValue(source);
        exec(query);
        while (query.next())
            ratios.push_back(
                {query.value(0), query.value(1), query.value(2), query.value(3), query.value(4)});

        // One transaction for all copies: without it SQLite commits every insert on its own.
        db.transaction();
        QSqlQuery mix(db);
        mix.prepare(QStringLiteral("INSERT INTO Mixs (Name, Theme, Comment) VALUES (?, ?, '')")
                    + SqlStatement::returning(QStringLiteral("Mix")));
        QSqlQuery component(db);
        component.prepare(QStringLiteral("INSERT INTO Components (Mix, Name, GostName, MinConc, "
                                         "MaxConc, IsGroup, Enabled) VALUES (?, ?, ?, ?, ?, ?, ?)")
                          + SqlStatement::returning(QStringLiteral("Component")));
        QSqlQuery ratio(db);
        ratio.prepare(QStringLiteral("INSERT INTO Divides (Mix, CompIndex1, CompIndex2, MinConc, "
                                     "MaxConc, Enabled) VALUES (?, ?, ?, ?, ?, ?)"));
        // Counting starts at 1 because the original is one of the matching grades: matching 1000
        // gives 999 copies, "копия 1" to "копия 999"; matching of 1 or less adds none.
        for (int copy = 1; copy < matching; ++copy) {
            mix.addBindValue(QStringLiteral("ДТ-Л копия %1").arg(copy));
            mix.addBindValue(theme);
            const int key = insertedKey(db, mix);
            // Maps each source component key to the key of its row in this copy, filled before any
            // ratio of the copy is written.
            QHash<int, int> newKeys;
            for (const Component &c : components) {
                component.addBindValue(key);
                for (const QVariant &value : c.values)
                    component.addBindValue(value);
                newKeys.insert(c.key, insertedKey(db, component));
            }
            for (const QVariantList &r : ratios) {
                ratio.addBindValue(key);
                ratio.addBindValue(newKeys.value(r[0].toInt()));
                ratio.addBindValue(newKeys.value(r[1].toInt()));
                for (int i = 2; i < r.size(); ++i)
                    ratio.addBindValue(r[i]);
                exec(ratio);
            }
        }
        db.commit();
    }
    // Only after the block: removing a connection while a QSqlDatabase or QSqlQuery on it still
    // exists makes Qt warn that it is in use.
    QSqlDatabase::removeDatabase(QStringLiteral("b"));
}

} // namespace MatchingGrades
