// The statements and write targets of the browsed lists.
#include "cataloguelists.h"

#include "cataloguecolumns.h"
#include "tresultset.h"

namespace CatalogueLists {

namespace {

namespace Table = CatalogueTables;
namespace Column = CatalogueColumns;

// For example, Theme and Themes give SELECT max(Theme) FROM Themes, which yields one NULL row when
// the table is empty.
QString largestKey(const QString &column, const QString &table)
{
    return QStringLiteral("SELECT max(%1) FROM %2").arg(column, table);
}

// The table a list reads and the column naming its parent.
struct Followed {
    QString table;
    QString parentColumn;
};

// Only the lists that follow a parent have an entry; any other list gets an empty table and
// column, so follow is meant only for Grades, Components, Ratios and RatioEnds.
Followed followedOf(List list)
{
    switch (list) {
    case List::Grades:
        return {Table::Mixs, Column::Theme};
    case List::Components:
    case List::RatioEnds:
        return {Table::Components, Column::Mix};
    case List::Ratios:
        // Ratios are read through the DivideFull view, filtered by its Mix column.
        return {Table::DivideFull, Column::Mix};
    default:
        return {};
    }
}

} // namespace

void prepare(TResultSet &set, List list)
{
    switch (list) {
    case List::Types:
        set.setSql(CatalogueSql::selectAll(Table::Themes));
        // Names the table, its key column and the only columns a post may write; every other
        // column stays read-only.
        set.setUpdateTarget(Table::Themes, Column::Theme,
                            {Column::Name, Column::Comment, Column::GostTheme});
        break;
    case List::Grades:
        set.setSql(CatalogueSql::selectAll(Table::Mixs));
        set.setUpdateTarget(Table::Mixs, Column::Mix,
                            {Column::Name, Column::Theme, Column::Comment});
        break;
    case List::Components:
        set.setSql(CatalogueSql::selectAll(Table::Components));
        set.setUpdateTarget(Table::Components, Column::Component,
                            {Column::Mix, Column::Name, Column::GostName, Column::MinConc,
                             Column::MaxConc, Column::IsGroup, Column::Enabled});
        break;
    case List::Ratios:
        // Shown through the view; the three editable columns go to Divides.
        set.setSql(CatalogueSql::selectAll(Table::DivideFull));
        // Rows read from the view are written back to Divides by their Divide key.
        set.setUpdateTarget(Table::Divides, Column::Divide,
                            {Column::MinConc, Column::MaxConc, Column::Enabled});
        break;
    // The largest-key lists and the two lists after them get no update target, so they stay
    // read-only.
    case List::LargestType:
        set.setSql(largestKey(Column::Theme, Table::Themes));
        break;
    case List::LargestGrade:
        set.setSql(largestKey(Column::Mix, Table::Mixs));
        break;
    case List::RatioEnds:
        set.setSql(CatalogueSql::selectAll(Table::Components));
        break;
    case List::TypeNames:
        set.setSql(CatalogueSql::selectAll(Table::Themes));
        break;
    }
}

void follow(TResultSet &set, List list, int parentKey)
{
    const Followed followed = followedOf(list);
    // The statement is replaced on each call, and parentKey is bound to the parameter named after
    // the parent column.
    set.setSql(CatalogueSql::selectWhere(followed.table, followed.parentColumn));
    set.setParam(followed.parentColumn, parentKey);
    // An open set is read again with the new key; a closed one is opened.
    if (set.isActive())
        set.requery();
    else
        set.open();
}

} // namespace CatalogueLists
