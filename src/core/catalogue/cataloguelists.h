#pragma once

class TResultSet;

// The catalogue's lists as the window browses them: the statement of each,
// the parent key it follows, and the columns a grid may write back (every
// other column is read-only). The database module holds the result sets and
// moves over them; what they read and where they write is decided here, in
// the catalogue layer.
namespace CatalogueLists {

enum class List {
    Types,        // every type, in key order
    Grades,       // the grades of a type
    Components,   // the components and groups of a grade
    Ratios,       // the ratios of a grade, with the names of their ends
    LargestType,  // the largest type key
    LargestGrade, // the largest grade key
    RatioEnds,    // the components and groups of a grade: a new ratio's ends
    TypeNames,    // every type, for the synchronisation of names
};

// Gives the set the list's statement (the whole table at first for the lists
// that follow a parent) and, for the four lists the grids edit, the table and
// columns a post writes. Opens nothing.
void prepare(TResultSet &set, List list);

// Makes the set read the list of the parent with the key (Grades: of a type;
// Components, Ratios, RatioEnds: of a grade): read again when open, opened
// otherwise, the first row current. Throws CatalogueError.
void follow(TResultSet &set, List list, int parentKey);

} // namespace CatalogueLists
