// Inserting and deleting types, grades, components and ratios.
#include "tdbmodule.h"

#include "sqlstatement.h"

#include <QVariant>

namespace {

// A pending edit of the row about to be deleted is dropped first; an appended
// row that was never stored has nothing to delete.
bool dropPendingEdit(TResultSet &set)
{
    if (set.state() == TResultSet::State::Insert) {
        set.cancel();
        return false;
    }
    if (set.state() == TResultSet::State::Edit)
        set.cancel();
    return set.isActive() && !set.isEmpty();
}

// Deletes one row by key; false when the row was no longer there (another
// program deleted it since it was read).
bool deleteRow(const QSqlDatabase &db, const QString &sql, const QString &keyColumn, int key)
{
    return SqlStatement::execute(db, sql, {{keyColumn, key}}).numRowsAffected() > 0;
}

} // namespace

int TDBModule::InsertTheme(const QString &AName, const QString &AComment)
{
    return int(IdentCommand(
        QStringLiteral(
            "INSERT INTO Themes (NAME,Comment,GostTheme) VALUES (:Name,:Comment,:GostTheme)"),
        {{QStringLiteral("Name"), AName},
         {QStringLiteral("Comment"), AComment},
         {QStringLiteral("GostTheme"), true}}));
}

int TDBModule::InsertMix(const QString &AName, const QString &AComment, int ATheme)
{
    return int(IdentCommand(
        QStringLiteral("INSERT INTO Mixs (Name,Theme,Comment) VALUES (:Name,:Theme,:Comment)"),
        {{QStringLiteral("Name"), AName},
         {QStringLiteral("Theme"), ATheme},
         {QStringLiteral("Comment"), AComment}}));
}

int TDBModule::InsertComponent(int AMix, double AMinConc, double AMaxConc, const QString &AName,
                               const QString &AGostName, bool AEnabled, bool AIsGroup)
{
    return int(IdentCommand(
        QStringLiteral("INSERT INTO Components (Mix,MinConc,MaxConc,Name,GostName,Enabled,IsGroup) "
                       "VALUES (:Mix,:MinConc,:MaxConc,:Name,:GostName,:Enabled,:IsGroup)"),
        {{QStringLiteral("Mix"), AMix},
         {QStringLiteral("MinConc"), AMinConc},
         {QStringLiteral("MaxConc"), AMaxConc},
         {QStringLiteral("Name"), AName},
         {QStringLiteral("GostName"), AGostName},
         {QStringLiteral("Enabled"), AEnabled},
         {QStringLiteral("IsGroup"), AIsGroup}}));
}

int TDBModule::InsertDivide(int AMix, double AMinConc, double AMaxConc, bool AEnabled)
{
    // Without a chosen dividend or divisor the key stays null and the database
    // refuses the ratio.
    const auto chosen = [](const TResultSet &list) {
        return list.isActive() && !list.isEmpty()
                   ? QVariant(list.asInt(QStringLiteral("Component")))
                   : QVariant();
    };
    const int key = int(IdentCommand(
        QStringLiteral("INSERT INTO Divides (CompIndex1,CompIndex2, Mix,Enabled,MinConc,MaxConc) "
                       "VALUES (:CompIndex1,:CompIndex2, :Mix,:Enabled,:MinConc,:MaxConc)"),
        {{QStringLiteral("CompIndex1"), chosen(m_compListQuery1)},
         {QStringLiteral("CompIndex2"), chosen(m_compListQuery2)},
         {QStringLiteral("Mix"), AMix},
         {QStringLiteral("Enabled"), AEnabled},
         {QStringLiteral("MinConc"), AMinConc},
         {QStringLiteral("MaxConc"), AMaxConc}}));
    DividesRequery();
    return key;
}

int TDBModule::InsertEmptyDivide()
{
    return InsertDivide(currentKey(m_mixTable, QStringLiteral("Mix")), 0, 0, false);
}

void TDBModule::DeleteTheme()
{
    if (!dropPendingEdit(m_themeTable))
        return;
    const bool deleted =
        deleteRow(IdentConnect(), QStringLiteral("DELETE FROM Themes WHERE Theme=:Theme"),
                  QStringLiteral("Theme"), m_themeTable.asInt(QStringLiteral("Theme")));
    m_themeTable.requery();
    if (!deleted)
        throw CatalogueError::rowGone();
}

void TDBModule::DeleteMix()
{
    if (!dropPendingEdit(m_mixTable))
        return;
    const bool deleted =
        deleteRow(IdentConnect(), QStringLiteral("DELETE FROM Mixs WHERE Mix=:Mix"),
                  QStringLiteral("Mix"), m_mixTable.asInt(QStringLiteral("Mix")));
    MixRequery();
    if (!deleted)
        throw CatalogueError::rowGone();
}

void TDBModule::DeleteComponent()
{
    if (!dropPendingEdit(m_componentTable))
        return;
    const bool deleted = deleteRow(
        IdentConnect(), QStringLiteral("DELETE FROM Components WHERE Component=:Component"),
        QStringLiteral("Component"), m_componentTable.asInt(QStringLiteral("Component")));
    ComponentsRequery();
    // The ratios that used the component went with it.
    DividesRequery();
    if (!deleted)
        throw CatalogueError::rowGone();
}

void TDBModule::DeleteDivide()
{
    if (!dropPendingEdit(m_divideTable))
        return;
    const bool deleted =
        deleteRow(IdentConnect(), QStringLiteral("DELETE FROM Divides WHERE Divide=:Divide"),
                  QStringLiteral("Divide"), m_divideTable.asInt(QStringLiteral("Divide")));
    DividesRequery();
    if (!deleted)
        throw CatalogueError::rowGone();
}

void TDBModule::ClearComponents(int AMix)
{
    IdentCommand(QStringLiteral("DELETE FROM Components WHERE Mix=:Mix"),
                 {{QStringLiteral("Mix"), AMix}});
    ComponentsRequery();
    // The grade's ratios named its components and went with them.
    DividesRequery();
}

void TDBModule::CreateCompListQuery(bool AFromNew, int AMix)
{
    const int mix = AFromNew ? AMix : currentKey(m_mixTable, QStringLiteral("Mix"));
    const QString sql =
        QStringLiteral("SELECT * FROM Components WHERE Mix=") + QString::number(mix);
    for (TResultSet *list : {&m_compListQuery1, &m_compListQuery2}) {
        list->setSql(sql);
        list->close();
        list->open();
    }
}
