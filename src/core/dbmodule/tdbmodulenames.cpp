// Adding method names to a grade and synchronising method names across types.
#include "tdbmodule.h"

#include "cataloguecolumns.h"
#include "catalogueerror.h"
#include "displaysuspension.h"
#include "namematching.h"

#include <QSqlError>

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

    // One transaction: either every chosen type is synchronised or none is.
    QSqlDatabase db = IdentConnect();
    const bool ownTransaction = db.transaction();
    try {
        for (const ThemeMemoryRow &theme : m_themeMemoryList) {
            if (!theme.Enabled)
                continue;
            m_mixListQuery.setSql(QStringLiteral("SELECT * FROM %1 WHERE %2=%3 ORDER BY %4")
                                      .arg(CatalogueTables::Mixs, CatalogueColumns::Theme,
                                           QString::number(theme.Theme), CatalogueColumns::Mix));
            m_mixListQuery.close();
            m_mixListQuery.open();
            for (int grade = 0; grade < m_mixListQuery.recordCount(); ++grade) {
                m_compReplaceQuery.setSql(
                    CatalogueSql::selectWhere(CatalogueTables::Components, CatalogueColumns::Mix));
                m_compReplaceQuery.setParam(
                    CatalogueColumns::Mix,
                    m_mixListQuery.valueAt(grade, CatalogueColumns::Mix).toInt());
                m_compReplaceQuery.requery();
                std::vector<NameMatching::TargetComponent> targets;
                for (int row = 0; row < m_compReplaceQuery.recordCount(); ++row) {
                    targets.push_back(
                        {m_compReplaceQuery.valueAt(row, CatalogueColumns::Component).toInt(),
                         textAt(m_compReplaceQuery, row, CatalogueColumns::GostName)});
                }
                for (const NameMatching::Rename &rename : NameMatching::renames(source, targets)) {
                    IdentCommand(QStringLiteral("UPDATE %1 SET %2=:AName WHERE %3=:ACompNumber")
                                     .arg(CatalogueTables::Components, CatalogueColumns::Name,
                                          CatalogueColumns::Component),
                                 {{QStringLiteral("AName"), rename.name},
                                  {QStringLiteral("ACompNumber"), rename.component}});
                }
            }
            m_componentTable.requery();
        }
        if (ownTransaction && !db.commit())
            throw CatalogueError(db.lastError().text());
    } catch (...) {
        if (ownTransaction)
            db.rollback();
        m_componentTable.requery();
        throw;
    }
}
