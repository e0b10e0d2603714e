// Inserting and deleting types, grades, components and ratios.
#include "tdbmodule.h"

#include "cataloguecolumns.h"
#include "sqlstatement.h"

#include <QVariant>

#include <optional>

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

// Deletes the current row of the set, provided no other program changed or
// deleted it since it was read; the refusal is returned, to be thrown once the
// lists are re-read.
std::optional<CatalogueError> removeRow(TResultSet &set)
{
    try {
        set.removeCurrent();
    } catch (const CatalogueError &error) {
        if (error.kind() != VelmarError::Kind::Conflict)
            throw;
        return error;
    }
    return std::nullopt;
}

} // namespace

int TDBModule::InsertTheme(const QString &AName, const QString &AComment)
{
    return IdentInsert(CatalogueTables::Themes,
                       {{CatalogueColumns::Name, AName},
                        {CatalogueColumns::Comment, AComment},
                        {CatalogueColumns::GostTheme, true}},
                       CatalogueColumns::Theme);
}

int TDBModule::InsertMix(const QString &AName, const QString &AComment, int ATheme)
{
    return IdentInsert(CatalogueTables::Mixs,
                       {{CatalogueColumns::Name, AName},
                        {CatalogueColumns::Theme, ATheme},
                        {CatalogueColumns::Comment, AComment}},
                       CatalogueColumns::Mix);
}

int TDBModule::InsertComponent(int AMix, double AMinConc, double AMaxConc, const QString &AName,
                               const QString &AGostName, bool AEnabled, bool AIsGroup)
{
    return IdentInsert(CatalogueTables::Components,
                       {{CatalogueColumns::Mix, AMix},
                        {CatalogueColumns::MinConc, AMinConc},
                        {CatalogueColumns::MaxConc, AMaxConc},
                        {CatalogueColumns::Name, AName},
                        {CatalogueColumns::GostName, AGostName},
                        {CatalogueColumns::Enabled, AEnabled},
                        {CatalogueColumns::IsGroup, AIsGroup}},
                       CatalogueColumns::Component);
}

int TDBModule::InsertDivide(int AMix, double AMinConc, double AMaxConc, bool AEnabled)
{
    // Without a chosen dividend or divisor the key stays null and the database
    // refuses the ratio.
    const auto chosen = [](const TResultSet &list) {
        return list.isActive() && !list.isEmpty()
                   ? QVariant(list.asInt(CatalogueColumns::Component))
                   : QVariant();
    };
    const int key = IdentInsert(CatalogueTables::Divides,
                                {{CatalogueColumns::CompIndex1, chosen(m_compListQuery1)},
                                 {CatalogueColumns::CompIndex2, chosen(m_compListQuery2)},
                                 {CatalogueColumns::Mix, AMix},
                                 {CatalogueColumns::Enabled, AEnabled},
                                 {CatalogueColumns::MinConc, AMinConc},
                                 {CatalogueColumns::MaxConc, AMaxConc}},
                                CatalogueColumns::Divide);
    DividesRequery();
    return key;
}

int TDBModule::InsertEmptyDivide()
{
    return InsertDivide(currentKey(m_mixTable, CatalogueColumns::Mix), 0, 0, false);
}

void TDBModule::DeleteTheme()
{
    if (!dropPendingEdit(m_themeTable))
        return;
    const std::optional<CatalogueError> refused = removeRow(m_themeTable);
    m_themeTable.requery();
    if (refused)
        throw *refused;
}

void TDBModule::DeleteMix()
{
    if (!dropPendingEdit(m_mixTable))
        return;
    const std::optional<CatalogueError> refused = removeRow(m_mixTable);
    MixRequery();
    if (refused)
        throw *refused;
}

void TDBModule::DeleteComponent()
{
    if (!dropPendingEdit(m_componentTable))
        return;
    const std::optional<CatalogueError> refused = removeRow(m_componentTable);
    ComponentsRequery();
    // The ratios that used the component went with it.
    DividesRequery();
    if (refused)
        throw *refused;
}

void TDBModule::DeleteDivide()
{
    if (!dropPendingEdit(m_divideTable))
        return;
    const std::optional<CatalogueError> refused = removeRow(m_divideTable);
    DividesRequery();
    if (refused)
        throw *refused;
}

void TDBModule::ClearComponents(int AMix)
{
    IdentCommand(CatalogueSql::deleteWhere(CatalogueTables::Components, CatalogueColumns::Mix),
                 {{CatalogueColumns::Mix, AMix}});
    ComponentsRequery();
    // The grade's ratios named its components and went with them.
    DividesRequery();
}

void TDBModule::CreateCompListQuery(bool AFromNew, int AMix)
{
    const int mix = AFromNew ? AMix : currentKey(m_mixTable, CatalogueColumns::Mix);
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2=%3 ORDER BY %4")
                            .arg(CatalogueTables::Components, CatalogueColumns::Mix,
                                 QString::number(mix), CatalogueColumns::Component);
    for (TResultSet *list : {&m_compListQuery1, &m_compListQuery2}) {
        list->setSql(sql);
        list->close();
        list->open();
    }
}
