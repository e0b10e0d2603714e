// The identification operations of the database module: InMix from the
// chromatogram, the comparison of the current grade, and of all grades of the
// current type.
#include "chromidents.h"
#include "displaysuspension.h"
#include "gradecomparison.h"
#include "tdbmodule.h"
#include "typegrades.h"

namespace {

// The rows of ComponentTable and DivideTable as the comparison reads them.
GradeDemands currentDemands(const TResultSet &components, const TResultSet &ratios)
{
    GradeDemands demands;
    if (components.isActive() && !components.isEmpty()) {
        const int name = components.fieldIndex(QStringLiteral("Name"));
        const int gostName = components.fieldIndex(QStringLiteral("GostName"));
        const int minConc = components.fieldIndex(QStringLiteral("MinConc"));
        const int maxConc = components.fieldIndex(QStringLiteral("MaxConc"));
        const int enabled = components.fieldIndex(QStringLiteral("Enabled"));
        for (int row = 0; row < components.recordCount(); ++row)
            demands.components.push_back({components.valueAt(row, name).toString(),
                                          components.valueAt(row, gostName).toString(),
                                          components.valueAt(row, minConc).toDouble(),
                                          components.valueAt(row, maxConc).toDouble(),
                                          components.valueAt(row, enabled).toBool()});
    }
    if (ratios.isActive() && !ratios.isEmpty()) {
        const int name1 = ratios.fieldIndex(QStringLiteral("Name1"));
        const int name2 = ratios.fieldIndex(QStringLiteral("Name2"));
        const int minConc = ratios.fieldIndex(QStringLiteral("MinConc"));
        const int maxConc = ratios.fieldIndex(QStringLiteral("MaxConc"));
        const int enabled = ratios.fieldIndex(QStringLiteral("Enabled"));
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
    IdentBatch.load(AChrom, ConcNumber, InMix, IdentMethod);
}

void TDBModule::SetMethodNames(const MethodNames &ANames)
{
    IdentMethod = ANames;
}

void TDBModule::FillDBComps()
{
    // Re-read the current grade's components; the ratios are read as they are.
    ComponentTable.close();
    ComponentTable.open();
    GradeComparison::fillDemands(currentDemands(ComponentTable, DivideTable), InDB);
    // Reading walks both lists to their last rows.
    if (!ComponentTable.isEmpty())
        ComponentTable.last();
    if (DivideTable.isActive() && !DivideTable.isEmpty())
        DivideTable.last();
}

void TDBModule::AnalisMix()
{
    GradeComparison::analyse(InDB, InMix, IdentMethod);
}

bool TDBModule::CompareOneMix(double &ASS, bool)
{
    const DisplaySuspension suspended(ComponentTable, ResultTable, InMix);

    FillDBComps();
    LetEventsThrough();
    AnalisMix();
    LetEventsThrough();
    const GradeVerdict verdict = GradeComparison::judge(InDB, ComponentTable.recordCount());
    ASS = verdict.ASS;
    return verdict.matched;
}

int TDBModule::AllMixCompare()
{
    SaveMixPos();
    MixTable.checkBrowseMode();
    int result = 0;
    {
        // The ratios are read again with the components at every move of the
        // grades list below: their views wait too.
        const DisplaySuspension suspended(ComponentTable, DivideTable, ResultTable, InMix);
        ResultTable.clear();

        // All grades of the type are read at once and compared in memory; the
        // result is that of comparing them one by one as the grade list moves.
        IdentBatch.setGrades(TypeGrades::read(IdentConnect(), MixTable));
        result = IdentBatch.compare(InMix, IdentMethod, ResultTable, InDB);

        if (!IdentBatch.grades().grades.empty()) {
            // Leave the lists where moving through the grades leaves them: on
            // the last grade, its components re-read, both lists on their last
            // rows.
            MixTable.last();
            if (!ComponentTable.isEmpty())
                ComponentTable.last();
            if (DivideTable.isActive() && !DivideTable.isEmpty())
                DivideTable.last();
        }
    }
    if (!IdentBatch.grades().grades.empty())
        LetEventsThrough();

    RestoreMixPos();
    return result;
}

void TDBModule::PositionOnMix()
{
    const ResultRow *row = ResultTable.current();
    if (!row)
        return;
    if (!MixTable.locate(QStringLiteral("Mix"), row->MixNumber))
        return;
    if (OnSetReportGraph)
        OnSetReportGraph();
}

QString TDBModule::GetProbeText(const TChromModule &AChrom) const
{
    return ChromIdents::probeText(AChrom);
}
