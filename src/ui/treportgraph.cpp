#include "treportgraph.h"

#include "tresultchart.h"

#include <QTransform>

QImage TReportGraph::Snapshot(TResultChart &AChart)
{
    return AChart.renderImage(QSize(TResultChart::ReportWidth, TResultChart::ReportHeight));
}

QImage TReportGraph::Picture(TResultChart &AChart)
{
    return RotateBitmap(Snapshot(AChart));
}

QImage TReportGraph::RotateBitmap(const QImage &ABitmap)
{
    // A rotation by a multiple of 90 degrees moves whole pixels (no smoothing).
    return ABitmap.transformed(QTransform().rotate(90)).convertToFormat(QImage::Format_BGR888);
}
