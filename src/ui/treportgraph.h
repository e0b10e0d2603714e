#pragma once

#include <QImage>

class TResultChart;

// The comparison chart as the result and comparison reports carry it: drawn off
// screen at 850 x 690 on white, then turned a quarter clockwise into a 690 x 850
// picture with three bytes per pixel, so that the chart's long side runs down a
// portrait page (its bottom axis ends up along the left edge, the first
// component at the top).
class TReportGraph
{
public:
    // The chart as it shows now (a zoom included), 850 x 690 on white.
    static QImage Snapshot(TResultChart &AChart);
    // The snapshot turned for the page: 690 x 850, 24 bits per pixel.
    static QImage Picture(TResultChart &AChart);
    // A quarter turn clockwise, 24 bits per pixel (blue, green, red in memory):
    // source pixel (x, y) ends up at (H - 1 - y, x) of the W x H source.
    static QImage RotateBitmap(const QImage &ABitmap);
};
