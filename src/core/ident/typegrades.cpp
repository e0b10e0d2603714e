#include "typegrades.h"

#include "cataloguecolumns.h"
#include "catalogueerror.h"
#include "sqlstatement.h"
#include "tresultset.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace TypeGrades {

namespace {

namespace Column = CatalogueColumns;

// Grades per statement: keeps the statement text of a huge type within bounds.
constexpr std::size_t KeysPerStatement = 20000;

QSqlQuery run(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        throw SqlStatement::errorOf(db, query);
    return query;
}

// Runs the statement (its one placeholder left standing for a list of grade keys)
// for all keys,
// a slice at a time, and hands every row to take.
template <typename Take>
void forEachRow(const QSqlDatabase &db, const QString &sql, const std::vector<int> &keys, Take take)
{
    for (std::size_t start = 0; start < keys.size(); start += KeysPerStatement) {
        const std::size_t end = std::min(keys.size(), start + KeysPerStatement);
        QString list;
        list.reserve(int(end - start) * 8);
        for (std::size_t i = start; i < end; ++i) {
            if (i > start)
                list += QLatin1Char(',');
            list += QString::number(keys[i]);
        }
        QSqlQuery query = run(db, sql.arg(list));
        while (query.next())
            take(query);
        SqlStatement::checkEnd(db, query);
    }
}

} // namespace

GradeSet read(const QSqlDatabase &db, const std::vector<Grade> &grades)
{
    std::vector<int> keys;
    keys.reserve(grades.size());
    for (const Grade &grade : grades)
        keys.push_back(grade.Mix);

    // Demands in the order of the list; a key listed twice gets its rows once
    // and shares them.
    QHash<int, std::size_t> slot;
    slot.reserve(int(grades.size()));
    for (std::size_t i = 0; i < grades.size(); ++i)
        if (!slot.contains(grades[i].Mix))
            slot.insert(grades[i].Mix, i);
    std::vector<GradeDemands> demands(grades.size());
    const auto demandsOf = [&](int mix) -> GradeDemands & { return demands[slot.value(mix)]; };

    forEachRow(db,
               QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%5) ORDER BY %3, %4")
                   .arg(CatalogueSql::list({Column::Mix, Column::Name, Column::GostName,
                                            Column::MinConc, Column::MaxConc, Column::Enabled}),
                        CatalogueTables::Components, Column::Mix, Column::Component),
               keys, [&](const QSqlQuery &query) {
                   demandsOf(query.value(0).toInt())
                       .components.push_back({query.value(1).toString(), query.value(2).toString(),
                                              query.value(3).toDouble(), query.value(4).toDouble(),
                                              query.value(5).toBool()});
               });
    forEachRow(db,
               QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%5) ORDER BY %3, %4")
                   .arg(CatalogueSql::list({Column::Mix, Column::Name1, Column::Name2,
                                            Column::MinConc, Column::MaxConc, Column::Enabled}),
                        CatalogueTables::DivideFull, Column::Mix, Column::Divide),
               keys, [&](const QSqlQuery &query) {
                   demandsOf(query.value(0).toInt())
                       .ratios.push_back({query.value(1).toString(), query.value(2).toString(),
                                          query.value(3).toDouble(), query.value(4).toDouble(),
                                          query.value(5).toBool()});
               });

    GradeSet set;
    set.grades.reserve(grades.size());
    for (std::size_t i = 0; i < grades.size(); ++i) {
        GradeEntry entry;
        entry.Mix = grades[i].Mix;
        entry.Name = grades[i].Name;
        entry.Position = int(i) + 1;
        entry.grade = GradeComparison::prepare(demands[slot.value(grades[i].Mix)], set.names);
        set.grades.push_back(std::move(entry));
    }
    return set;
}

GradeSet read(const QSqlDatabase &db, const TResultSet &mixTable)
{
    std::vector<Grade> grades;
    if (mixTable.isActive() && !mixTable.isEmpty()) {
        const int mixColumn = mixTable.fieldIndex(Column::Mix);
        const int nameColumn = mixTable.fieldIndex(Column::Name);
        grades.reserve(std::size_t(mixTable.recordCount()));
        for (int row = 0; row < mixTable.recordCount(); ++row)
            grades.push_back({mixTable.valueAt(row, mixColumn).toInt(),
                              mixTable.valueAt(row, nameColumn).toString()});
    }
    return read(db, grades);
}

std::vector<Type> readEveryType(const QSqlDatabase &db)
{
    std::vector<Type> types;
    QHash<int, std::size_t> slot;
    {
        QSqlQuery query = run(db, QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                                      .arg(Column::Theme, Column::Name, CatalogueTables::Themes));
        while (query.next()) {
            slot.insert(query.value(0).toInt(), types.size());
            types.push_back({query.value(0).toInt(), query.value(1).toString().trimmed(), {}});
        }
        SqlStatement::checkEnd(db, query);
    }
    std::vector<std::vector<Grade>> grades(types.size());
    {
        QSqlQuery query =
            run(db, QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %1, %2")
                        .arg(Column::Theme, Column::Mix, Column::Name, CatalogueTables::Mixs));
        while (query.next()) {
            const auto at = slot.constFind(query.value(0).toInt());
            if (at != slot.constEnd())
                grades[at.value()].push_back({query.value(1).toInt(), query.value(2).toString()});
        }
        SqlStatement::checkEnd(db, query);
    }
    for (std::size_t i = 0; i < types.size(); ++i)
        types[i].grades = read(db, grades[i]);
    return types;
}

} // namespace TypeGrades
