/*
 * Builds the column lists of the four catalogue grids as GridColumn values. Each column carries a
 * field name, a heading, a width, whether that width is fixed, a cell kind and when editing is
 * allowed. The first column of each list is a fixed-width RowNumber column that is never edited.
 * The components list also sets extra per-column options after it is built.
 */
#include "gridcolumn.h"

namespace CatalogueColumns {

namespace {

using Kind = GridColumn::Kind;
using Editing = GridColumn::Editing;

// Fills one GridColumn field by field; the field name is turned into a QString from a Latin-1
// literal.
GridColumn column(const char *field, const QString &title, int width, bool fixed, Kind kind,
                  Editing editing)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.width = width;
    c.fixed = fixed;
    c.kind = kind;
    c.editing = editing;
    return c;
}

// The ratio limits have no designed width: this one fits their headings.
constexpr int ratioWidth = 76;

} // namespace

GridColumns themes()
{
    return {
        column("Theme", QStringLiteral("№"), 35, true, Kind::RowNumber, Editing::Never),
        column("Name", QStringLiteral("Наименование"), 240, false, Kind::Text, Editing::UserType),
        column("GostTheme", QStringLiteral("Польз."), 52, true, Kind::CheckBox, Editing::Never),
    };
}

GridColumns mixes()
{
    return {
        column("Mix", QStringLiteral("№"), 39, true, Kind::RowNumber, Editing::Never),
        column("Name", QStringLiteral("Наименование"), 182, false, Kind::Text, Editing::UserType),
    };
}

GridColumns components()
{
    // Built into a variable so that extra options can be set afterwards by position; the indexes
    // follow the initializer order, so 0 is the number column, 1 is Name and 2 is GostName.
    GridColumns columns{
        column("Component", QStringLiteral("№"), 32, true, Kind::RowNumber, Editing::Never),
        column("Name", QStringLiteral("Наименование(в методе)"), 189, false, Kind::Text,
               Editing::Always),
        column("GostName", QStringLiteral("Наименование(в стандарте)"), 262, false, Kind::Text,
               Editing::UserType),
        column("MinConc", QStringLiteral("Концентрация|Минимал."), 73, true, Kind::Number,
               Editing::UserType),
        column("MaxConc", QStringLiteral("Концентрация|Максимал."), 87, true, Kind::Number,
               Editing::UserType),
        column("IsGroup", QStringLiteral("Группа"), 46, true, Kind::CheckBox, Editing::UserType),
        column("Enabled", QStringLiteral("Выкл."), 48, true, Kind::CheckBox, Editing::UserType),
    };
    // The hint, pick-list and double-click options are set only on the first three columns;
    // reordering the list above would move them onto other fields.
    columns[0].hint = QStringLiteral("Номер");
    columns[1].pickList = true;
    columns[1].doubleClickSteps = true;
    columns[2].pickList = true;
    return columns;
}

GridColumns divides()
{
    // Both name columns are never edited, while the ratio limits and the Enabled box are Always;
    // both ratio columns share ratioWidth.
    return {
        column("Divide", QStringLiteral("№"), 34, true, Kind::RowNumber, Editing::Never),
        column("Name1", QStringLiteral("Наименование компонентов/групп|Делимое"), 294, false,
               Kind::Text, Editing::Never),
        column("Name2", QStringLiteral("Наименование компонентов/групп|Делитель"), 321, false,
               Kind::Text, Editing::Never),
        column("MinConc", QStringLiteral("Соотношение|Минимал."), ratioWidth, true, Kind::Number,
               Editing::Always),
        column("MaxConc", QStringLiteral("Соотношение|Максимал."), ratioWidth, true, Kind::Number,
               Editing::Always),
        column("Enabled", QStringLiteral("Выкл."), 48, true, Kind::CheckBox, Editing::Always),
    };
}

} // namespace CatalogueColumns
