#include "typegrades.h"

#include "cataloguecolumns.h"
#include "cataloguestore.h"
#include "tresultset.h"

#include <QHash>

namespace TypeGrades {

namespace Column = CatalogueColumns;

GradeSet read(const CatalogueStore &store, const std::vector<Grade> &grades)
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

    store.demands(
        keys,
        [&](const StoredDemand &row) {
            demandsOf(row.grade).components.push_back(
                {row.name, row.otherName, row.minConc, row.maxConc, row.enabled});
        },
        [&](const StoredDemand &row) {
            demandsOf(row.grade).ratios.push_back(
                {row.name, row.otherName, row.minConc, row.maxConc, row.enabled});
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

GradeSet read(const CatalogueStore &store, const TResultSet &mixTable)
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
    return read(store, grades);
}

std::vector<Type> readEveryType(const CatalogueStore &store)
{
    const CatalogueStore::View view(store);
    std::vector<Type> types;
    for (const StoredTypeGrades &stored : store.typesAndGrades()) {
        std::vector<Grade> grades;
        grades.reserve(std::size_t(stored.grades.size()));
        for (const StoredGrade &grade : stored.grades)
            grades.push_back({grade.key, grade.name});
        types.push_back({stored.type.key, stored.type.name.trimmed(), read(store, grades)});
    }
    return types;
}

} // namespace TypeGrades
