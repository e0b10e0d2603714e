#include "tdbreports.h"

#include "reportlayouts.h"
#include "rotatebitmap.h"
#include "tdbmodule.h"

namespace {

constexpr int GraphWidth = 850;
constexpr int GraphHeight = 690;

QVariant resultField(const ResultRow &row, const QString &field)
{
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

TDBReports::TDBReports(TDBModule &module, TReportVisibe &switches)
    : FrThemeDBDataset(QStringLiteral("Категории"), module.ThemeTable)
    , FrMixDBDataSet(QStringLiteral("Смеси"), module.MixTable)
    , ReportComponentDataSet(QStringLiteral("Компоненты"), module.ComponentTable)
    , FrDivideDBDataset(QStringLiteral("Соотношения"), module.DivideTable)
    , ReportResultDBDataSet(QStringLiteral("Результат"), module.ResultTable, resultField)
    , frxInDBDataSet(QStringLiteral("В хроматограмме"), module.InDB, inDBField)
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

    m_module.OnSetReportGraph = [this] { SetReportGraph(); };
}

TDBReports::~TDBReports()
{
    m_module.OnSetReportGraph = nullptr;
}

void TDBReports::ReportResultDBDataSetFirst()
{
    m_module.PositionOnMix();
}

void TDBReports::ReportResultDBDataSetNext()
{
    m_module.PositionOnMix();
}

void TDBReports::ReportResultDBDataSetPrior()
{
    m_module.PositionOnMix();
}

void TDBReports::FrMixDBDataSetFirst()
{
    // The grade cursor's after-scroll chain has usually re-read the
    // components already; they are read again only when they belong to
    // another grade.
    TResultSet &components = m_module.ComponentTable;
    const int mix =
        m_module.MixTable.isEmpty() ? -1 : m_module.MixTable.asInt(QStringLiteral("Mix"));
    if (!components.isActive() || components.param(QStringLiteral("Mix")).toInt() != mix)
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
    setGraph(*ResultListReport);
}

void TDBReports::SetReportGraph2()
{
    setGraph(*InMixReport);
}

void TDBReports::setGraph(ReportTemplate &report)
{
    ReportCell *picture = report.findObject(QStringLiteral("Picture1"));
    if (!picture)
        return;
    QImage snapshot = GraphProvider ? GraphProvider() : QImage();
    if (snapshot.isNull()) {
        picture->picture = QImage();
        return;
    }
    if (snapshot.size() != QSize(GraphWidth, GraphHeight))
        snapshot = snapshot.scaled(GraphWidth, GraphHeight, Qt::IgnoreAspectRatio,
                                   Qt::SmoothTransformation);
    RotateBitmap(snapshot);
    picture->picture = snapshot;
}
