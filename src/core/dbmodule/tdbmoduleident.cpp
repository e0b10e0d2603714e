// The identification operations of the database module: m_inMix from the
// chromatogram, the comparison of the current grade, and of all grades of the
// current type.
#include "cataloguecolumns.h"
#include "chromidents.h"
#include "displaysuspension.h"
#include "gradecomparison.h"
#include "tdbmodule.h"
#include "typegrades.h"

namespace {

// The rows of m_componentTable and m_divideTable as the comparison reads them.
GradeDemands currentDemands(const TResultSet &components, const TResultSet &ratios)
{
    GradeDemands demands;
    if (components.isActive() && !components.isEmpty()) {
        const int name = components.fieldIndex(CatalogueColumns::Name);
        const int gostName = components.fieldIndex(CatalogueColumns::GostName);
        const int minConc = components.fieldIndex(CatalogueColumns::MinConc);
        const int maxConc = components.fieldIndex(CatalogueColumns::MaxConc);
        const int enabled = components.fieldIndex(CatalogueColumns::Enabled);
        for (int row = 0; row < components.recordCount(); ++row)
            demands.components.push_back({components.valueAt(row, name).toString(),
                                          components.valueAt(row, gostName).toString(),
                                          components.valueAt(row, minConc).toDouble(),
                                          components.valueAt(row, maxConc).toDouble(),
                                          components.valueAt(row, enabled).toBool()});
    }
    if (ratios.isActive() && !ratios.isEmpty()) {
        const int name1 = ratios.fieldIndex(CatalogueColumns::Name1);
        const int name2 = ratios.fieldIndex(CatalogueColumns::Name2);
        const int minConc = ratios.fieldIndex(CatalogueColumns::MinConc);
        const int maxConc = ratios.fieldIndex(CatalogueColumns::MaxConc);
        const int enabled = ratios.fieldIndex(CatalogueColumns::Enabled);
        for (int row = 0; row < ratios.recordCount(); ++row)
            demands.ratios.push_back(
                {ratios.valueAt(row, name1).toString(), ratios.valueAt(row, name2).toString(),
                 ratios.valueAt(row, minConc).toDouble(), ratios.valueAt(row, maxConc).toDouble(),
                 ratios.valueAt(row, enabled).toBool()});
    }
    return demands;
}

} // namespace

void TDBModule::LoadIdents(const TChromModule &AChrom)
{
    m_identBatch.load(AChrom, m_concNumber, m_inMix, m_identMethod);
}

void TDBModule::SetMethodNames(const MethodNames &ANames)
{
    m_identMethod = ANames;
}

void TDBModule::FillDBComps()
{
    // Re-read the current grade's components; the ratios are read as they are.
    m_componentTable.close();
    m_componentTable.open();
    GradeComparison::fillDemands(currentDemands(m_componentTable, m_divideTable), m_inDB);
    // Reading walks both lists to their last rows.
    if (!m_componentTable.isEmpty())
        m_componentTable.last();
    if (m_divideTable.isActive() && !m_divideTable.isEmpty())
        m_divideTable.last();
}

void TDBModule::AnalisMix()
{
    GradeComparison::analyse(m_inDB, m_inMix, m_identMethod);
}

bool TDBModule::CompareOneMix(double &ASS, bool)
{
    const DisplaySuspension suspended(m_componentTable, m_resultTable, m_inMix);

    FillDBComps();
    LetEventsThrough();
    AnalisMix();
    LetEventsThrough();
    const GradeVerdict verdict = GradeComparison::judge(m_inDB, m_componentTable.recordCount());
    ASS = verdict.ASS;
    return verdict.matched;
}

int TDBModule::AllMixCompare()
{
    SaveMixPos();
    // Pending edits are stored first, outside the reads' one view below (the
    // grade list's re-read re-reads its components and ratios too).
    m_mixTable.checkBrowseMode();
    m_componentTable.checkBrowseMode();
    m_divideTable.checkBrowseMode();
    int result = 0;
    {
        // The ratios are read again with the components at every move of the
        // grades list below: their views wait too.
        const DisplaySuspension suspended(m_componentTable, m_divideTable, m_resultTable, m_inMix);
        m_resultTable.clear();

        // All grades of the type are read at once and compared in memory; the
        // result is that of comparing them one by one as the grade list moves.
        // The list is read again with their demands in one view of the
        // catalogue, so another program's edit is either wholly in or wholly out.
        {
            const CatalogueStore::View view(m_store);
            m_mixTable.refresh();
            m_identBatch.setGrades(TypeGrades::read(m_store, m_mixTable));
        }
        result = m_identBatch.compare(m_inMix, m_identMethod, m_resultTable, m_inDB);

        if (!m_identBatch.grades().grades.empty()) {
            // Leave the lists where moving through the grades leaves them: on
            // the last grade, its components re-read, both lists on their last
            // rows.
            m_mixTable.last();
            if (!m_componentTable.isEmpty())
                m_componentTable.last();
            if (m_divideTable.isActive() && !m_divideTable.isEmpty())
                m_divideTable.last();
        }
    }
    if (!m_identBatch.grades().grades.empty())
        LetEventsThrough();

    RestoreMixPos();
    return result;
}

bool TDBModule::PositionOnMix()
{
    const ResultRow *row = m_resultTable.current();
    return row && m_mixTable.locate(CatalogueColumns::Mix, row->MixNumber);
}

QString TDBModule::GetProbeText(const TChromModule &AChrom) const
{
    return ChromIdents::probeText(AChrom);
}
