// The selection chain: m_mixTable follows the current type, m_componentTable and
// m_divideTable follow the current grade.
#include "tdbmodule.h"

#include "cataloguecolumns.h"
#include "cataloguelists.h"

// Gives -1 when the set is closed or has no rows, otherwise the key column of its current row;
// callers such as RatiosOfCurrentComponent and CurrentGradeComponents test for a negative key
// before asking the store.
int TDBModule::currentKey(const TResultSet &set, const QString &keyColumn) const
{
    if (!set.isActive() || set.isEmpty())
        return -1;
    return set.asInt(keyColumn);
}

void TDBModule::MixRequery()
{
    // The grade list is re-read for the current type first, and only then the components and
    // ratios, because both follow the grade list's new current row; in the other order they would
    // follow the grade that was current before.
    CatalogueLists::follow(m_mixTable, CatalogueLists::List::Grades,
                           currentKey(m_themeTable, CatalogueColumns::Theme));
    ComponentsRequery();
    DividesRequery();
}

void TDBModule::ComponentsRequery()
{
    CatalogueLists::follow(m_componentTable, CatalogueLists::List::Components,
                           currentKey(m_mixTable, CatalogueColumns::Mix));
}

void TDBModule::DividesRequery()
{
    CatalogueLists::follow(m_divideTable, CatalogueLists::List::Ratios,
                           currentKey(m_mixTable, CatalogueColumns::Mix));
}

void TDBModule::ThemeTableAfterScroll()
{
    // ImportThemes holds the chain while it re-reads the type list, so the grades are read once,
    // at its later move to the last type.
    if (m_chainHeld)
        return;
    MixRequery();
    if (m_allowReadOnlyManage)
        emit typeScrolled();
}

void TDBModule::MixTableAfterScroll()
{
    // A grade move leaves the grade list as it is and re-reads only its two child lists.
    ComponentsRequery();
    DividesRequery();
    if (m_allowScrollEvent)
        emit gradeScrolled();
}

bool TDBModule::GoToType(int ATheme)
{
    return m_themeTable.isActive() && m_themeTable.locate(CatalogueColumns::Theme, ATheme);
}

bool TDBModule::GoToMix(int AMix)
{
    return m_mixTable.isActive() && m_mixTable.locate(CatalogueColumns::Mix, AMix);
}

void TDBModule::SaveMixPos()
{
    if (m_mixTable.isActive() && !m_mixTable.isEmpty())
        m_oldMix = m_mixTable.asInt(CatalogueColumns::Mix);
}

void TDBModule::RestoreMixPos()
{
    // The result of locate is not checked; m_oldMix keeps its earlier value when SaveMixPos found
    // no grade.
    m_mixTable.locate(CatalogueColumns::Mix, m_oldMix);
}
