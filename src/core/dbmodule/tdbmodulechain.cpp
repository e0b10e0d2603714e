// The selection chain: m_mixTable follows the current type, m_componentTable and
// m_divideTable follow the current grade.
#include "tdbmodule.h"

int TDBModule::currentKey(const TResultSet &set, const QString &keyColumn) const
{
    if (!set.isActive() || set.isEmpty())
        return -1;
    return set.asInt(keyColumn);
}

void TDBModule::requeryChild(TResultSet &set, const QString &sql, const QString &param, int key)
{
    set.setSql(sql);
    set.setParam(param, key);
    if (set.isActive())
        set.requery();
    else
        set.open();
}

void TDBModule::MixRequery()
{
    requeryChild(m_mixTable, QStringLiteral("SELECT * FROM Mixs Where Theme=:Theme"),
                 QStringLiteral("Theme"), currentKey(m_themeTable, QStringLiteral("Theme")));
    ComponentsRequery();
    DividesRequery();
}

void TDBModule::ComponentsRequery()
{
    requeryChild(m_componentTable, QStringLiteral("SELECT * FROM Components Where Mix=:Mix"),
                 QStringLiteral("Mix"), currentKey(m_mixTable, QStringLiteral("Mix")));
}

void TDBModule::DividesRequery()
{
    requeryChild(m_divideTable, QStringLiteral("SELECT * FROM DivideFull WHERE Mix=:Mix"),
                 QStringLiteral("Mix"), currentKey(m_mixTable, QStringLiteral("Mix")));
}

void TDBModule::ThemeTableAfterScroll()
{
    if (m_chainHeld)
        return;
    MixRequery();
    if (m_allowReadOnlyManage)
        emit typeScrolled();
}

void TDBModule::MixTableAfterScroll()
{
    ComponentsRequery();
    DividesRequery();
    if (m_allowScrollEvent)
        emit gradeScrolled();
}

void TDBModule::SaveMixPos()
{
    if (m_mixTable.isActive() && !m_mixTable.isEmpty())
        m_oldMix = m_mixTable.asInt(QStringLiteral("Mix"));
}

void TDBModule::RestoreMixPos()
{
    m_mixTable.locate(QStringLiteral("Mix"), m_oldMix);
}
