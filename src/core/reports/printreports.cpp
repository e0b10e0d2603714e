#include "printreports.h"

#include "cataloguecolumns.h"
#include "cataloguerevision.h"
#include "cataloguestore.h"
#include "identificationresult.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "tdbreports.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Key of the current row of a result set; nothing when it is empty.
std::optional<int> currentKey(const TResultSet &set, const QString &keyColumn)
{
    if (!set.isActive() || set.isEmpty())
        return std::nullopt;
    return set.asInt(keyColumn);
}

PrintReports::PageSink collectInto(PreparedReport &report)
{
    return [&report](PreparedPage &&page) { report.pages.push_back(std::move(page)); };
}

} // namespace

PrintReports::PrintReports(TDBReports &reports, const TChromModule &chrom)
    : m_reports(reports)
    , m_chrom(chrom)
{
}

void PrintReports::SetSwitch(SwitchDataset &ASwitch, bool AOn)
{
    ASwitch.setRowCount(AOn ? 1 : 0);
}

void PrintReports::SetReportTexts(ReportTemplate &AReport)
{
    const TDBModule &module = m_reports.module();
    if (ReportCell *probe = AReport.findObject(QStringLiteral("ProbaMemo")))
        probe->text = module.PrintedProbe();
    if (ReportCell *ending = AReport.findObject(QStringLiteral("EndingMemo")))
        ending->text = module.PrintedEnding();
    AReport.variables.insert(QStringLiteral("Operator"), module.PrintedOperator());
    // A result names the catalogue it was computed against; anything else
    // the catalogue as it stands.
    AReport.variables.insert(QStringLiteral("Catalogue"), catalogueCaption());
    // Two lines: the facts of the computation, then those of the file.
    QStringList facts = m_facts;
    facts.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("Каталог:")); });
    const qsizetype half = (facts.size() + 1) / 2;
    AReport.variables.insert(QStringLiteral("ResultFacts"),
                             facts.mid(0, half).join(QStringLiteral("; ")) + QLatin1Char('\n')
                                 + facts.mid(half).join(QStringLiteral("; ")));
    SetSwitch(m_reports.switches().Probe, !module.PrintedProbe().trimmed().isEmpty());
}

PreparedReport PrintReports::PrintMixReport()
{
    PreparedReport report;
    PrintMixReport(collectInto(report));
    return report;
}

int PrintReports::PrintMixReport(const PageSink &ASink)
{
    TDBModule &module = m_reports.module();
    // The type and grade are put back by key: names may repeat (duplicating a
    // type repeats all its grade names), keys do not.
    const std::optional<int> theme = currentKey(module.ThemeTable(), CatalogueColumns::Theme);
    const std::optional<int> mix = currentKey(module.MixTable(), CatalogueColumns::Mix);
    struct Restore {
        TDBModule &module;
        std::optional<int> theme;
        std::optional<int> mix;
        ~Restore()
        {
            if (theme && module.GoToType(*theme) && mix)
                module.GoToMix(*mix);
        }
    } restore{module, theme, mix};

    // The grade list and every grade's components and ratios from one view
    // of the catalogue: a type another program replaces meanwhile is printed
    // wholly as it was or wholly as it is, never with grades missing their
    // rows. The grades are read again inside it.
    const CatalogueStore::View snapshot(module.Store());
    module.MixRequery();
    if (mix)
        module.GoToMix(*mix);

    ResultSetDataset &grades = m_reports.FrMixDBDataSet;
    switch (Settings.PrintTypeSelect) {
    case 0:
        grades.setCurrentRowOnly();
        break;
    case 2:
        if (module.MixTable().recordCount() > 0) {
            const int count = module.MixTable().recordCount();
            const int start = std::clamp(Settings.MixDiapasonStart, 1, count);
            const int end = std::clamp(Settings.MixDiapasonEnd, 1, count);
            module.MoveOnPage(TDBModule::Page::Grades, std::min(start, end));
            grades.setRange(ReportDataset::RangeBegin::Current, ReportDataset::RangeEnd::Count,
                            std::abs(start - end) + 1);
        } else {
            grades.setAllRows();
        }
        break;
    default:
        grades.setAllRows();
        break;
    }
    TReportVisibe &switches = m_reports.switches();
    SetSwitch(switches.ThemeComment, Settings.MixDetailBox[0]);
    SetSwitch(switches.MixComment, Settings.MixDetailBox[1]);
    if (Settings.MixDetailBox[2])
        m_reports.ReportComponentDataSet.setAllRows();
    else
        m_reports.ReportComponentDataSet.setNoRows();
    m_reports.FrDivideDBDataset.setAllRows();

    m_reports.MixListReport->variables.insert(QStringLiteral("Catalogue"), catalogueCaption());

    ReportEngine engine;
    engine.setProgress(Progress);
    return engine.prepare(*m_reports.MixListReport, ASink);
}

QString PrintReports::catalogueCaption()
{
    const TDBModule &module = m_reports.module();
    std::optional<qint64> revision = module.Revision();
    if (m_fingerprint.isEmpty() || !revision || revision != m_fingerprintRevision) {
        const StoredIdentity identity = module.Identity();
        revision = identity.revision;
        m_fingerprint = identity.fingerprint;
        m_fingerprintRevision = revision;
    }
    if (!m_result)
        return CatalogueRevision::caption(module.databasePath(), revision, m_fingerprint);
    const bool same = m_result->revision && m_result->revision == revision;
    return CatalogueRevision::caption(m_result->catalogueLocation, m_result->revision,
                                      same ? m_fingerprint : QString());
}

ComparisonSnapshot PrintReports::newSnapshot() const
{
    ComparisonSnapshot snapshot;
    snapshot.concNumber = m_reports.module().ConcNumber();
    snapshot.graphView = m_reports.GraphView;
    return snapshot;
}

std::vector<int> PrintReports::resultRows() const
{
    const ResultMemoryTable &results = m_reports.module().ResultTable();
    if (results.count() == 0)
        return {};
    if (Settings.ResultPrintTypeSelect == 1) {
        std::vector<int> all(std::size_t(results.count()));
        for (int row = 0; row < results.count(); ++row)
            all[std::size_t(row)] = row;
        return all;
    }
    // "Наиболее близкий" prints the closest grade, else the selected row.
    int row = results.currentIndex();
    if (Settings.ResultPrintTypeSelect == 0 && m_minAssRecNo != NoClosestGrade
        && m_minAssRecNo <= results.count())
        row = m_minAssRecNo - 1;
    if (row < 0)
        return {};
    return {row};
}

PreparedReport PrintReports::PrintResultReport()
{
    PreparedReport report;
    PrintResultReport(collectInto(report));
    return report;
}

int PrintReports::PrintResultReport(const PageSink &ASink)
{
    TDBModule &module = m_reports.module();
    ReportTemplate &report = *m_reports.ResultListReport;
    SetReportTexts(report);
    TReportVisibe &switches = m_reports.switches();
    SetSwitch(switches.OperatorName, Settings.ResultDetailBox[3]);
    SetSwitch(switches.Ending, Settings.ResultDetailBox[2]);
    report.variables.insert(QStringLiteral("ChromFileName"), ChromFileCaption(m_chrom));
    // No grade fits: the report says so under the type's name.
    const bool negative = m_result && m_result->isNegative();
    SetSwitch(switches.NoGrade, negative);
    report.variables.insert(QStringLiteral("MixtureType"),
                            m_result ? m_result->typeName : QString());
    QStringList nearest;
    if (negative)
        for (const NearMiss::NearGrade &grade : m_result->nearest)
            nearest << NearMiss::describe(grade);
    report.variables.insert(QStringLiteral("NearestGrades"), nearest.join(QLatin1Char('\n')));

    // Printing puts each grade at the grade cursor in turn; the result row,
    // the grade the operator chose and its comparison come back afterwards,
    // the grade found by its key.
    // After a failure the catalogue may refuse the move back too: the
    // failure that ended the report is the one reported.
    struct Restore {
        TDBModule &module;
        int row;
        std::optional<int> mix;
        InDBTable compared;
        bool done = false;
        void now()
        {
            done = true;
            module.SetResultRow(row);
            if (mix)
                module.GoToMix(*mix);
            module.RestoreInDB(compared);
        }
        ~Restore()
        {
            if (done)
                return;
            try {
                now();
            } catch (const VelmarError &) {
            }
        }
    } restore{module, module.ResultTable().currentIndex(),
              currentKey(module.MixTable(), CatalogueColumns::Mix), module.InDB()};

    // Every grade printed is put at the grade cursor and compared once; the
    // report prints what that gave, every grade from one view of the catalogue.
    ComparisonSnapshot snapshot = newSnapshot();
    const CatalogueStore::View oneView(module.Store());
    for (const int row : resultRows()) {
        module.SetResultRow(row);
        const ResultRow *result = module.ResultTable().current();
        if (!result)
            continue;
        // The rows the grade was judged by when identified; a grade the
        // result does not hold is compared now.
        module.PositionOnMix();
        if (const IdentifiedGrade *judged =
                m_result ? m_result->grade(result->MixNumber) : nullptr) {
            snapshot.grades.push_back({*result, judged->rows});
            continue;
        }
        double deviation = 0;
        module.CompareOneMix(deviation);
        snapshot.grades.push_back({*result, module.InDB().rows()});
    }
    m_reports.SetComparisons(std::move(snapshot));
    m_reports.ReportResultDBDataSet.setAllRows();

    if (Settings.ResultDetailBox[0])
        m_reports.frxInDBDataSet.setAllRows();
    else
        m_reports.frxInDBDataSet.setNoRows();
    SetSwitch(switches.ConcGraph, Settings.ResultDetailBox[1]);

    ReportEngine engine;
    engine.setProgress(Progress);
    const int pages = engine.prepare(report, ASink);
    restore.now();
    return pages;
}

PreparedReport PrintReports::PrintCompareReport()
{
    PreparedReport report;
    PrintCompareReport(collectInto(report));
    return report;
}

int PrintReports::PrintCompareReport(const PageSink &ASink)
{
    ReportTemplate &report = *m_reports.InMixReport;
    SetReportTexts(report);
    report.variables.insert(QStringLiteral("ChromFileName"), ChromFileCaption(m_chrom));
    ComparisonSnapshot snapshot = newSnapshot();
    snapshot.grades.push_back({ResultRow(), m_reports.module().InDB().rows()});
    m_reports.SetComparisons(std::move(snapshot));
    TReportVisibe &switches = m_reports.switches();
    SetSwitch(switches.OperatorName, Settings.CompareCheckBox[3]);
    SetSwitch(switches.Ending, Settings.CompareCheckBox[2]);
    if (Settings.CompareCheckBox[0])
        m_reports.frxInDBDataSet.setAllRows();
    else
        m_reports.frxInDBDataSet.setNoRows();
    SetSwitch(switches.ConcGraph, Settings.CompareCheckBox[1]);

    ReportEngine engine;
    engine.setProgress(Progress);
    return engine.prepare(report, ASink);
}
