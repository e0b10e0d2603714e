// The concentration graph of the result and comparison reports, drawn with
// QPainter without widgets: its ranges, what the picture shows, the zoom the
// window hands over, and the quarter turn onto the page.
#include "concentrationgraph.h"
#include "identtables.h"
#include "rotatebitmap.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>

namespace {

GraphPoint point(const QString &name, double conc, double min, double max)
{
    return {min, conc, (min + max) / 2, max, name};
}

GraphData sample(int concNumber = 1)
{
    GraphData data;
    data.concNumber = concNumber;
    data.points = {point(QStringLiteral("Бензол"), 1.2, 0.5, 2.0),
                   point(QStringLiteral("Толуол"), 7.5, 5.0, 9.0),
                   point(QStringLiteral("Ксилолы"), 12.8, 10.0, 15.0),
                   point(QStringLiteral("Этилбензол"), 0.0, 1.0, 3.0),
                   point(QStringLiteral("Толуол/Бензол"), 6.25, 4.0, 8.0)};
    return data;
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

int countPixels(const QImage &image, const QColor &colour, const QRect &region, int tolerance = 40)
{
    int count = 0;
    const QRect area = region.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += near(image.pixelColor(x, y), colour, tolerance) ? 1 : 0;
    return count;
}

// Pixels that differ between two pictures of one size, and the lowest row
// holding one.
int differing(const QImage &a, const QImage &b, int *lowest = nullptr)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++count;
                if (lowest)
                    *lowest = std::max(*lowest, y);
            }
    return count;
}

} // namespace

class TestConcentrationGraph : public QObject
{
    Q_OBJECT

private slots:
    void fullRanges_data();
    void fullRanges();
    void concTitles();
    void fromComparisonRows();
    void pictureShowsTheLines();
    void namesAlongTheBaseLine();
    void emptyGraphHasAxesOnly();
    void onePointIsAMark();
    void zoomedViewShowsLess();
    void windowBackgroundIsAGradient();
    void reportPictureTurned();
    void rotateBitmap_data();
    void rotateBitmap();
};

void TestConcentrationGraph::fullRanges_data()
{
    QTest::addColumn<QList<double>>("values"); // largest value of each point
    QTest::addColumn<double>("xMin");
    QTest::addColumn<double>("xMax");
    QTest::addColumn<double>("yMax");
    QTest::addColumn<int>("ticks");

    // Five points: 2 % of the width on each side; round tops in round steps.
    const double five = 4 * 0.02 / 0.96;
    QTest::newRow("no points") << QList<double>{} << 0.0 << 1.0 << 1.0 << 6;
    QTest::newRow("one point") << QList<double>{25.0} << -0.5 << 0.5 << 30.0 << 4;
    // A mark on the top edge would be cut in half: one more step.
    QTest::newRow("one point on a round top") << QList<double>{100.0} << -0.5 << 0.5 << 120.0 << 7;
    QTest::newRow("top 15") << QList<double>{1, 9, 15, 3, 8} << -five << 4 + five << 15.0 << 4;
    QTest::newRow("top 2.7") << QList<double>{1, 2.7, 0, 0, 0} << -five << 4 + five << 3.0 << 4;
    QTest::newRow("top 0.07") << QList<double>{0.07, 0, 0, 0, 0} << -five << 4 + five << 0.08 << 5;
    QTest::newRow("all zero") << QList<double>{0, 0, 0, 0, 0} << -five << 4 + five << 1.0 << 6;
}

void TestConcentrationGraph::fullRanges()
{
    QFETCH(QList<double>, values);
    QFETCH(double, xMin);
    QFETCH(double, xMax);
    QFETCH(double, yMax);
    QFETCH(int, ticks);

    std::vector<GraphPoint> points;
    for (double value : values)
        points.push_back(point(QStringLiteral("x"), value / 2, 0, value));
    int tickCount = 0;
    const GraphRanges ranges = ConcentrationGraph::fullRanges(points, &tickCount);
    QCOMPARE(ranges.xMin, xMin);
    QCOMPARE(ranges.xMax, xMax);
    QCOMPARE(ranges.yMin, 0.0);
    QCOMPARE(ranges.yMax, yMax);
    QCOMPARE(tickCount, ticks);
}

void TestConcentrationGraph::concTitles()
{
    QCOMPARE(ConcentrationGraph::concTitle(1), QStringLiteral("Концентрация"));
    QCOMPARE(ConcentrationGraph::concTitle(2), QStringLiteral("Концентрация 2"));
    QCOMPARE(ConcentrationGraph::concTitle(3), QStringLiteral("Концентрация 3"));
    QCOMPARE(ConcentrationGraph::concTitle(4), QStringLiteral("Концентрация - калькулятор"));
    QVERIFY(ConcentrationGraph::concTitle(0).isEmpty());
    QVERIFY(ConcentrationGraph::concTitle(5).isEmpty());
}

void TestConcentrationGraph::fromComparisonRows()
{
    // A ratio has no average; its point is drawn at 0 on the hidden line.
    InDBRow component;
    component.GostName = QStringLiteral("ГОСТ Бензол");
    component.Name = QStringLiteral("Бензол");
    component.Conc = 3;
    component.Min = 2;
    component.Max = 6;
    component.Average = 4;
    InDBRow ratio = component;
    ratio.GostName = QStringLiteral("Толуол/Бензол");
    ratio.Average.reset();
    const GraphData data = GraphData::fromRows({component, ratio}, 3);
    QCOMPARE(data.concNumber, 3);
    QCOMPARE(int(data.points.size()), 2);
    QCOMPARE(data.points[0], point(QStringLiteral("ГОСТ Бензол"), 3, 2, 6));
    QCOMPARE(data.points[1].average, 0.0);
    QCOMPARE(data.points[1].name, QStringLiteral("Толуол/Бензол"));
    QVERIFY(!data.view);
}

void TestConcentrationGraph::pictureShowsTheLines()
{
    const QImage image = ConcentrationGraph::render(sample());
    QCOMPARE(image.size(), QSize(850, 690));
    // On white, not the window's gradient.
    QCOMPARE(image.pixelColor(849, 0), QColor(Qt::white));
    QCOMPARE(image.pixelColor(0, 689), QColor(Qt::white));
    // Blue, black and red lines below the legend, reaching across the plot.
    const QRectF plot = ConcentrationGraph::plotArea(QRectF(0, 0, 850, 690), sample());
    QVERIFY(plot.left() > 40 && plot.right() > 780 && plot.top() > 50 && plot.bottom() > 500);
    const QRect plotRegion = plot.toRect();
    QVERIFY(countPixels(image, QColor(0, 0, 255), plotRegion) > 200);
    QVERIFY(countPixels(image, QColor(255, 0, 0), plotRegion) > 200);
    QVERIFY(countPixels(image, QColor(0, 0, 0), plotRegion) > 200);
    QVERIFY(countPixels(image, QColor(255, 0, 0), QRect(700, 400, 150, 290)) > 0);
    // "Сред." (olive) is not drawn.
    QCOMPARE(countPixels(image, QColor(128, 128, 0), image.rect(), 20), 0);
    // The legend above the plot: the three colours, each in its title.
    const QRect legend(0, 20, 850, int(plot.top()) - 25);
    QVERIFY(countPixels(image, QColor(0, 0, 255), legend, 60) > 20);
    QVERIFY(countPixels(image, QColor(255, 0, 0), legend, 60) > 20);
    QVERIFY(countPixels(image, QColor(0, 0, 0), legend, 60) > 20);

    // The same data gives the same picture.
    QCOMPARE(ConcentrationGraph::render(sample()), image);
    // Another concentration source changes only the axis title, left of the plot.
    int lowest = 0;
    const QImage calculator = ConcentrationGraph::render(sample(4));
    QVERIFY(differing(image, calculator) > 50);
    QVERIFY(differing(image.copy(plotRegion), calculator.copy(plotRegion), &lowest) == 0);
}

void TestConcentrationGraph::namesAlongTheBaseLine()
{
    GraphData unnamed = sample();
    for (GraphPoint &p : unnamed.points)
        p.name.clear();
    int lowest = 0;
    const int count = differing(ConcentrationGraph::render(sample()),
                                ConcentrationGraph::render(unnamed), &lowest);
    // Upright names stand under the base line, where no line crosses them.
    QVERIFY(count > 300);
    QVERIFY(lowest > 450);
    const QRectF bounds(0, 0, 850, 690);
    const QRectF plot = ConcentrationGraph::plotArea(bounds, sample());
    const QImage named = ConcentrationGraph::render(sample());
    const QRect under(int(plot.left()), int(plot.bottom()) + 2, int(plot.width()),
                      690 - int(plot.bottom()) - 2);
    QVERIFY(countPixels(named, QColor(0, 0, 0), under, 60) > 100);
    QVERIFY(ConcentrationGraph::plotArea(bounds, unnamed).bottom() > plot.bottom());

    // A name longer than a third of the picture is shortened: the plot keeps
    // two thirds of the height less the legend and the margins.
    GraphData longNames = sample();
    longNames.points[0].name = QString(200, QLatin1Char('W'));
    QVERIFY(ConcentrationGraph::plotArea(bounds, longNames).bottom() >= 690.0 * 2 / 3 - 40);
}

void TestConcentrationGraph::emptyGraphHasAxesOnly()
{
    GraphData empty;
    empty.concNumber = 4;
    const QImage image = ConcentrationGraph::render(empty);
    QCOMPARE(image.size(), QSize(850, 690));
    // Axes and titles only: dark text, none of the line colours in the plot.
    QVERIFY(countPixels(image, QColor(0x40, 0x40, 0x44), image.rect(), 60) > 100);
    const QRect plot = ConcentrationGraph::plotArea(QRectF(0, 0, 850, 690), empty).toRect();
    QCOMPARE(countPixels(image, QColor(255, 0, 0), plot, 30), 0);
    QCOMPARE(countPixels(image, QColor(0, 0, 255), plot, 30), 0);
}

void TestConcentrationGraph::onePointIsAMark()
{
    // A line through one point draws nothing: each value is a round mark in
    // the middle of the plot.
    GraphData one;
    one.points = {point(QStringLiteral("Бензол"), 5, 2, 8)};
    const QImage image = ConcentrationGraph::render(one);
    const QRectF plot = ConcentrationGraph::plotArea(QRectF(0, 0, 850, 690), one);
    const int middle = int(plot.center().x());
    for (const QColor &colour : {QColor(0, 0, 255), QColor(0, 0, 0), QColor(255, 0, 0)}) {
        const int marked = countPixels(image, colour, QRect(middle - 6, 0, 13, 690), 30);
        QVERIFY2(marked >= 30, qPrintable(colour.name()));
        QCOMPARE(countPixels(image, colour, QRect(middle + 8, int(plot.top()), 100, 400), 30), 0);
    }
}

void TestConcentrationGraph::zoomedViewShowsLess()
{
    // Zoomed on the first two points: the third one's red peak is out of
    // sight and the first line segments cross the whole plot.
    GraphData zoomed = sample();
    zoomed.view = GraphRanges{0, 1, 0, 10};
    const QImage image = ConcentrationGraph::render(zoomed);
    const QRect plot = ConcentrationGraph::plotArea(QRectF(0, 0, 850, 690), zoomed).toRect();
    QVERIFY(image != ConcentrationGraph::render(sample()));
    QVERIFY(countPixels(image, QColor(255, 0, 0), plot.adjusted(plot.width() - 20, 0, 0, 0)) > 0);
    QVERIFY(countPixels(image, QColor(0, 0, 255), plot.adjusted(0, 0, -plot.width() + 20, 0)) > 0);
    // Nothing is drawn outside the plot below the legend but the axes' texts.
    const QRect rightOfPlot(plot.right() + 3, plot.top(), 850 - plot.right() - 3, plot.height());
    QCOMPARE(countPixels(image, QColor(255, 0, 0), rightOfPlot, 30), 0);
}

void TestConcentrationGraph::windowBackgroundIsAGradient()
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    ConcentrationGraph::draw(painter, QRectF(0, 0, 400, 300), GraphData(),
                             ConcentrationGraph::windowBackground());
    painter.end();
    // White on the left to light grey (0xD8D8D8) on the right.
    QVERIFY(near(image.pixelColor(1, 150), QColor(Qt::white), 3));
    QVERIFY(near(image.pixelColor(398, 5), QColor(0xD8, 0xD8, 0xD8), 3));
}

void TestConcentrationGraph::reportPictureTurned()
{
    const QImage snapshot = ConcentrationGraph::render(sample());
    const QImage picture = ConcentrationGraph::reportPicture(sample());
    QCOMPARE(picture.size(), QSize(690, 850));
    QCOMPARE(picture.format(), QImage::Format_BGR888);
    QCOMPARE(picture.depth(), 24);
    for (const QPoint &at : {QPoint(400, 300), QPoint(100, 600), QPoint(700, 100)})
        QCOMPARE(picture.pixelColor(689 - at.y(), at.x()), snapshot.pixelColor(at));
}

void TestConcentrationGraph::rotateBitmap_data()
{
    QTest::addColumn<QPoint>("source");
    QTest::addColumn<QPoint>("target");

    QTest::newRow("top left") << QPoint(0, 0) << QPoint(689, 0);
    QTest::newRow("bottom right") << QPoint(849, 689) << QPoint(0, 849);
    QTest::newRow("bottom left") << QPoint(0, 689) << QPoint(0, 0);
    QTest::newRow("top right") << QPoint(849, 0) << QPoint(689, 849);
    QTest::newRow("inside") << QPoint(10, 20) << QPoint(669, 10);
}

void TestConcentrationGraph::rotateBitmap()
{
    QFETCH(QPoint, source);
    QFETCH(QPoint, target);

    QImage bitmap(850, 690, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    bitmap.setPixelColor(source, QColor(10, 20, 30));
    RotateBitmap(bitmap);
    QCOMPARE(bitmap.size(), QSize(690, 850));
    QCOMPARE(bitmap.format(), QImage::Format_BGR888);
    QCOMPARE(bitmap.pixelColor(target), QColor(10, 20, 30));
    // Blue, green, red in memory.
    const uchar *pixel = bitmap.constScanLine(target.y()) + 3 * target.x();
    QCOMPARE(int(pixel[0]), 30);
    QCOMPARE(int(pixel[1]), 20);
    QCOMPARE(int(pixel[2]), 10);
}

QTEST_MAIN(TestConcentrationGraph)
#include "test_concentrationgraph.moc"
