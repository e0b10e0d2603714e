#include "tdbreports.h"

#include "cataloguecolumns.h"
#include "reportlayouts.h"
#include "tdbmodule.h"

namespace {

QVariant resultField(const ReportedGrade &grade, const QString &field)
{
    const ResultRow &row = grade.result;
    if (field == QLatin1String("MixName"))
        return row.MixName;
    if (field == QLatin1String("ASS"))
        return row.ASS;
    if (field == QLatin1String("Number"))
        return row.Number;
    if (field == QLatin1String("MixNumber"))
        return row.MixNumber;
    if (field == QLatin1String("MixNumberDisplay"))
        return row.MixNumberDisplay;
    return {};
}

QVariant inDBField(const InDBRow &row, const QString &field)
{
    if (field == QLatin1String("GostName"))
        return row.GostName;
    if (field == QLatin1String("Name"))
        return row.Name;
    if (field == QLatin1String("Conc"))
        return row.Conc;
    if (field == QLatin1String("Min"))
        return row.Min;
    if (field == QLatin1String("Max"))
        return row.Max;
    if (field == QLatin1String("CompYes"))
        return row.CompYes;
    if (field == QLatin1String("CompInConc"))
        return row.CompInConc;
    if (field == QLatin1String("Divide"))
        return row.Divide;
    return {};
}

} // namespace

namespace {

// A report's walk over a page's list moves it through the module.
std::function<void(int)> pageMove(TDBModule &module, TDBModule::Page page)
{
    return [&module, page](int recNo) { module.MoveOnPage(page, recNo); };
}

} // namespace

TDBReports::TDBReports(TDBModule &module, TReportVisibe &switches)
    : FrThemeDBDataset(QStringLiteral("Категории"), module.ThemeTable(),
                       pageMove(module, TDBModule::Page::Types))
    , FrMixDBDataSet(QStringLiteral("Смеси"), module.MixTable(),
                     pageMove(module, TDBModule::Page::Grades))
    , ReportComponentDataSet(QStringLiteral("Компоненты"), module.ComponentTable(),
                             pageMove(module, TDBModule::Page::Components))
    , FrDivideDBDataset(QStringLiteral("Соотношения"), module.DivideTable(),
                        pageMove(module, TDBModule::Page::Ratios))
    , ReportResultDBDataSet(QStringLiteral("Результат"), resultField)
    , frxInDBDataSet(QStringLiteral("В хроматограмме"), inDBField)
    , m_module(module)
    , m_switches(switches)
{
    FrThemeDBDataset.setCurrentRowOnly();
    ReportResultDBDataSet.OnFirst = [this] { ReportResultDBDataSetFirst(); };
    ReportResultDBDataSet.OnNext = [this] { ReportResultDBDataSetNext(); };
    ReportResultDBDataSet.OnPrior = [this] { ReportResultDBDataSetPrior(); };
    FrMixDBDataSet.OnFirst = [this] { FrMixDBDataSetFirst(); };
    FrMixDBDataSet.OnNext = [this] { FrMixDBDataSetNext(); };
    FrMixDBDataSet.OnPrior = [this] { FrMixDBDataSetPrior(); };

    ReportSources sources{FrThemeDBDataset,  FrMixDBDataSet,        ReportComponentDataSet,
                          FrDivideDBDataset, ReportResultDBDataSet, frxInDBDataSet,
                          m_switches};
    MixListReport = makeMixListReport(sources);
    ResultListReport = makeResultListReport(sources);
    InMixReport = makeInMixReport(sources);
}

TDBReports::~TDBReports() = default;

void TDBReports::SetComparisons(ComparisonSnapshot ASnapshot)
{
    m_snapshot = std::move(ASnapshot);
    ReportResultDBDataSet.setRows(&m_snapshot.grades);
    showGrade(ReportResultDBDataSet.current());
    SetReportGraph2();
}

void TDBReports::showGrade(const ReportedGrade *grade)
{
    frxInDBDataSet.setRows(grade ? &grade->rows : nullptr);
    setGraph(*ResultListReport, grade);
}

void TDBReports::ReportResultDBDataSetFirst()
{
    showGrade(ReportResultDBDataSet.current());
}

void TDBReports::ReportResultDBDataSetNext()
{
    showGrade(ReportResultDBDataSet.current());
}

void TDBReports::ReportResultDBDataSetPrior()
{
    showGrade(ReportResultDBDataSet.current());
}

void TDBReports::FrMixDBDataSetFirst()
{
    // The grade cursor's after-scroll chain has usually re-read the
    // components already; they are read again only when they belong to
    // another grade.
    const TResultSet &components = m_module.ComponentTable();
    const int mix =
        m_module.MixTable().isEmpty() ? -1 : m_module.MixTable().asInt(CatalogueColumns::Mix);
    if (!components.isActive() || components.param(CatalogueColumns::Mix).toInt() != mix)
        m_module.ComponentsRequery();
}

void TDBReports::FrMixDBDataSetNext()
{
    FrMixDBDataSetFirst();
}

void TDBReports::FrMixDBDataSetPrior()
{
    FrMixDBDataSetFirst();
}

void TDBReports::SetReportGraph()
{
    setGraph(*ResultListReport, ReportResultDBDataSet.current());
}

void TDBReports::SetReportGraph2()
{
    setGraph(*InMixReport, m_snapshot.grades.empty() ? nullptr : &m_snapshot.grades.front());
}

void TDBReports::setGraph(ReportTemplate &report, const ReportedGrade *grade)
{
    ReportCell *picture = report.findObject(QStringLiteral("Picture1"));
    if (!picture)
        return;
    if (grade)
        picture->picture = std::make_shared<GraphPicture>(m_snapshot.graph(*grade));
    else
        picture->picture.reset();
}
