#include "gridcolumn.h"

#include "cataloguecolumns.h"

namespace CatalogueGridColumns {

namespace {

namespace Column = CatalogueColumns;
using Kind = GridColumn::Kind;
using Editing = GridColumn::Editing;

GridColumn column(const QString &field, const QString &title, int width, bool fixed, Kind kind,
                  Editing editing)
{
    GridColumn c;
    c.field = field;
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
        column(Column::Theme, QStringLiteral("№"), 35, true, Kind::RowNumber, Editing::Never),
        column(Column::Name, QStringLiteral("Наименование"), 240, false, Kind::Text,
               Editing::UserType),
        column(Column::GostTheme, QStringLiteral("Польз."), 52, true, Kind::CheckBox,
               Editing::Never),
    };
}

GridColumns mixes()
{
    return {
        column(Column::Mix, QStringLiteral("№"), 39, true, Kind::RowNumber, Editing::Never),
        column(Column::Name, QStringLiteral("Наименование"), 182, false, Kind::Text,
               Editing::UserType),
    };
}

GridColumns components()
{
    GridColumns columns{
        column(Column::Component, QStringLiteral("№"), 32, true, Kind::RowNumber, Editing::Never),
        column(Column::Name, QStringLiteral("Наименование(в методе)"), 189, false, Kind::Text,
               Editing::Always),
        column(Column::GostName, QStringLiteral("Наименование(в стандарте)"), 262, false,
               Kind::Text, Editing::UserType),
        column(Column::MinConc, QStringLiteral("Концентрация|Минимал."), 73, true, Kind::Number,
               Editing::UserType),
        column(Column::MaxConc, QStringLiteral("Концентрация|Максимал."), 87, true, Kind::Number,
               Editing::UserType),
        column(Column::IsGroup, QStringLiteral("Группа"), 46, true, Kind::CheckBox,
               Editing::UserType),
        column(Column::Enabled, QStringLiteral("Выкл."), 48, true, Kind::CheckBox,
               Editing::UserType),
    };
    columns[0].hint = QStringLiteral("Номер");
    columns[1].pickList = true;
    columns[1].doubleClickSteps = true;
    columns[2].pickList = true;
    return columns;
}

GridColumns divides()
{
    return {
        column(Column::Divide, QStringLiteral("№"), 34, true, Kind::RowNumber, Editing::Never),
        column(Column::Name1, QStringLiteral("Наименование компонентов/групп|Делимое"), 294, false,
               Kind::Text, Editing::Never),
        column(Column::Name2, QStringLiteral("Наименование компонентов/групп|Делитель"), 321, false,
               Kind::Text, Editing::Never),
        column(Column::MinConc, QStringLiteral("Соотношение|Минимал."), ratioWidth, true,
               Kind::Number, Editing::Always),
        column(Column::MaxConc, QStringLiteral("Соотношение|Максимал."), ratioWidth, true,
               Kind::Number, Editing::Always),
        column(Column::Enabled, QStringLiteral("Выкл."), 48, true, Kind::CheckBox, Editing::Always),
    };
}

} // namespace CatalogueGridColumns
