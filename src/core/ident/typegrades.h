#pragma once

#include "gradecomparison.h"

#include <vector>

class CatalogueStore;
class TResultSet;

// Reads the demands of many grades at once through the store: one statement
// for all their components and one for all their ratios, instead of two per grade. The rows
// of each grade come in the order in which the grade's own component and ratio
// lists show them (by key).
namespace TypeGrades {

struct Grade {
    int Mix = 0;
    QString Name;
};

// The grades in the given order; Position is the 1-based place in that order.
// Throws CatalogueError when a statement fails.
GradeSet read(const CatalogueStore &store, const std::vector<Grade> &grades);

// The grades of a grade list (the rows of MixTable), in its order.
GradeSet read(const CatalogueStore &store, const TResultSet &mixTable);

// A type with its grades.
struct Type {
    int Theme = 0;
    QString Name;
    GradeSet grades;
};
// Every type of the catalogue in the order of the types list, each with its
// grades in the order of its grade list (both by key), moving no cursor, all
// from one view of the catalogue. Throws CatalogueError.
std::vector<Type> readEveryType(const CatalogueStore &store);

} // namespace TypeGrades
