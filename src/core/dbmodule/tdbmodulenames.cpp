// Adding method names to a grade and synchronising method names across types.
#include "tdbmodule.h"

#include "cataloguecolumns.h"
#include "catalogueerror.h"
#include "displaysuspension.h"
#include "namematching.h"

namespace {

QString textAt(const TResultSet &set, int row, const QString &field)
{
    const QVariant value = set.valueAt(row, field);
    return value.isNull() ? QString() : value.toString();
}

} // namespace

void TDBModule::AddCompsFromMethod(const QStringList &AList, bool Group)
{
    bool completed = true;
    {
        // The views wait while rows are added; the component list ends on its
        // last row, also after a failure, before they are resumed.
        const DisplaySuspension suspended(*this);
        try {
            QStringList existing;
            for (int row = 0; row < m_componentTable.recordCount(); ++row)
                existing << textAt(m_componentTable, row, CatalogueColumns::Name);
            const int mix = currentKey(m_mixTable, CatalogueColumns::Mix);

            for (const QString &name : NameMatching::newNames(existing, AList)) {
                // A pending edit that the database refused was reported by PostError;
                // without the new row the values below would overwrite the edited one.
                if (!m_componentTable.append()) {
                    completed = false;
                    break;
                }
                m_componentTable.setValue(CatalogueColumns::Mix, mix);
                m_componentTable.setValue(CatalogueColumns::Name, name);
                m_componentTable.setValue(CatalogueColumns::GostName, name);
                m_componentTable.setValue(CatalogueColumns::IsGroup, Group);
                // A rejected row was reported by PostError; the rest is not added.
                if (!m_componentTable.post()) {
                    completed = false;
                    break;
                }
            }
        } catch (...) {
            m_componentTable.last();
            throw;
        }
        m_componentTable.last();
    }
    if (!completed)
        return;
    m_componentTable.refresh();
    LetEventsThrough();
}

void TDBModule::FillThemeMemoryList()
{
    m_themeListQuery.requery();
    const int current = currentKey(m_themeTable, CatalogueColumns::Theme);
    m_themeMemoryList.clear();
    for (int row = 0; row < m_themeListQuery.recordCount(); ++row) {
        const int theme = m_themeListQuery.valueAt(row, CatalogueColumns::Theme).toInt();
        m_themeMemoryList.push_back(
            {theme, textAt(m_themeListQuery, row, CatalogueColumns::Name).left(100),
             theme == current});
    }
    m_themeListQuery.close();
}

void TDBModule::ReplaceComponents()
{
    std::vector<NameMatching::SourceName> source;
    for (int row = 0; row < m_componentTable.recordCount(); ++row) {
        source.push_back({textAt(m_componentTable, row, CatalogueColumns::GostName),
                          textAt(m_componentTable, row, CatalogueColumns::Name)});
    }

    QList<int> types;
    for (const ThemeMemoryRow &theme : m_themeMemoryList)
        if (theme.Enabled)
            types << theme.Theme;
    // One transaction: either every chosen type is synchronised or none is.
    if (types.isEmpty())
        return;
    try {
        m_store.replaceComponentNames(types, source);
    } catch (...) {
        m_componentTable.requery();
        throw;
    }
    m_componentTable.requery();
}

void TDBModule::SetThemeChosen(std::size_t ARow, bool AEnabled)
{
    if (ARow < m_themeMemoryList.size())
        m_themeMemoryList[ARow].Enabled = AEnabled;
}
