// The selection chain: MixTable follows the current type, ComponentTable and
// DivideTable follow the current grade.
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
    requeryChild(MixTable, QStringLiteral("SELECT * FROM Mixs Where Theme=:Theme"),
                 QStringLiteral("Theme"), currentKey(ThemeTable, QStringLiteral("Theme")));
    ComponentsRequery();
    DividesRequery();
}

void TDBModule::ComponentsRequery()
{
    requeryChild(ComponentTable, QStringLiteral("SELECT * FROM Components Where Mix=:Mix"),
                 QStringLiteral("Mix"), currentKey(MixTable, QStringLiteral("Mix")));
}

void TDBModule::DividesRequery()
{
    requeryChild(DivideTable, QStringLiteral("SELECT * FROM DivideFull WHERE Mix=:Mix"),
                 QStringLiteral("Mix"), currentKey(MixTable, QStringLiteral("Mix")));
}

void TDBModule::ThemeTableAfterScroll()
{
    if (m_chainHeld)
        return;
    MixRequery();
    if (AllowReadOnlyManage && OnSetAllReadOnly)
        OnSetAllReadOnly();
}

void TDBModule::MixTableAfterScroll()
{
    ComponentsRequery();
    DividesRequery();
    if (AllowScrollEvent && OnMixScrolled)
        OnMixScrolled();
}

void TDBModule::SaveMixPos()
{
    if (MixTable.isActive() && !MixTable.isEmpty())
        OldMix = MixTable.asInt(QStringLiteral("Mix"));
}

void TDBModule::RestoreMixPos()
{
    MixTable.locate(QStringLiteral("Mix"), OldMix);
}
