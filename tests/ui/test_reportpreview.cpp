// The report previewer and printing on the offscreen platform: text search
// through the pages, the zoom it opens at, and printing on the paper and
// margins the printer was given.
#include "reportpreview.h"
#include "reportrenderer.h"
#include "scripteddialogs.h"
#include "texportmod.h"

#include <QGraphicsView>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using Kind = ScriptedDialogs::Kind;
using Hit = ReportSearch::Hit;

namespace {

PreparedItem textItem(const QString &text, const QRectF &rect)
{
    PreparedItem item;
    item.rect = rect;
    item.text = text;
    item.font.size = 10;
    item.lines.push_back({text, rect.bottomLeft() - QPointF(0, 4)});
    return item;
}

// Three A4 pages in report units; each names itself and the first and third
// hold "Бензол".
PreparedReport threePages()
{
    PreparedReport report;
    const QStringList second[] = {{QStringLiteral("Бензол 12,5"), QStringLiteral("Толуол")},
                                  {QStringLiteral("Ксилол")},
                                  {QStringLiteral("Итого"), QStringLiteral("бензол")}};
    for (int page = 0; page < 3; ++page) {
        PreparedPage prepared;
        prepared.size = QSizeF(794, 1123);
        prepared.items.push_back(
            textItem(QStringLiteral("Страница %1").arg(page + 1), QRectF(40, 40, 300, 20)));
        PreparedItem picture;
        picture.kind = PreparedItem::Kind::Picture;
        picture.rect = QRectF(40, 80, 100, 100);
        prepared.items.push_back(picture);
        for (const QString &text : second[page])
            prepared.items.push_back(
                textItem(text, QRectF(40, 200 + 30 * prepared.items.size(), 300, 20)));
        report.pages.push_back(prepared);
    }
    return report;
}

} // namespace

class TestReportPreview : public QObject
{
    Q_OBJECT

private slots:
    void findNext_data();
    void findNext();
    void opensAtActualSizeAndFinds();
    void printsOnChosenPaperWithinMargins();
};

void TestReportPreview::findNext_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fromPage");
    // The hits of consecutive searches, each going on after the one before.
    QTest::addColumn<QList<Hit>>("hits");
    QTest::newRow("case ignored, round the end once")
        << QStringLiteral("БЕНЗОЛ") << 0 << QList<Hit>{{0, 2}, {2, 3}, {0, 2}};
    QTest::newRow("from the page on view")
        << QStringLiteral("бензол") << 1 << QList<Hit>{{2, 3}, {0, 2}};
    QTest::newRow("the one match found again")
        << QStringLiteral("Ксилол") << 2 << QList<Hit>{{1, 2}, {1, 2}};
    QTest::newRow("part of a text") << QStringLiteral("12,5") << 0 << QList<Hit>{{0, 2}};
    QTest::newRow("none") << QStringLiteral("Гексан") << 0 << QList<Hit>{{}};
    QTest::newRow("empty") << QString() << 0 << QList<Hit>{{}};
    QTest::newRow("page beyond the last") << QStringLiteral("Итого") << 7 << QList<Hit>{{2, 2}};
}

void TestReportPreview::findNext()
{
    QFETCH(QString, text);
    QFETCH(int, fromPage);
    QFETCH(QList<Hit>, hits);
    const PreparedReport report = threePages();
    Hit after;
    for (const Hit &expected : hits) {
        const Hit hit = ReportSearch::findNext(report, text, after, fromPage);
        QCOMPARE(hit, expected);
        after = hit;
    }
    QCOMPARE(ReportSearch::findNext(PreparedReport{}, text, {}, 0), Hit{});
}

void TestReportPreview::opensAtActualSizeAndFinds()
{
    ScriptedDialogs dialogs;
    QPrinter printer;
    const TExportMod exports;
    ReportPreview preview(threePages(), printer, dialogs, exports);
    QCOMPARE(preview.View()->zoomMode(), QPrintPreviewWidget::CustomZoom);
    QCOMPARE(preview.View()->zoomFactor(), 1.0);
    QCOMPARE(preview.PageCount(), 3);
    // Shown, it starts at the top of the first page.
    preview.resize(600, 500);
    preview.show();
    auto *view = preview.View()->findChild<QGraphicsView *>();
    QVERIFY(view);
    QTRY_VERIFY(view->verticalScrollBar()->maximum() > 0);
    QTRY_COMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->minimum());

    QVERIFY(preview.FindText(QStringLiteral("Итого")));
    QCOMPARE(preview.CurrentPage(), 3);
    QCOMPARE(preview.FoundText(), (Hit{2, 2}));
    QVERIFY(preview.FindText(QStringLiteral("бензол")));
    QCOMPARE(preview.CurrentPage(), 3);
    QVERIFY(preview.FindText(QStringLiteral("бензол")));
    QCOMPARE(preview.CurrentPage(), 1);

    dialogs.expect(Kind::Information, QStringLiteral("Текст «Гексан» в отчете не найден."));
    QVERIFY(!preview.FindText(QStringLiteral("Гексан")));
    QCOMPARE(dialogs.pendingExpectations(), 0);
    QCOMPARE(preview.CurrentPage(), 1);
}

// A printer set to Letter with 20 mm margins gets Letter pages with nothing in
// the margins; the A4 page is scaled down to fit.
void TestReportPreview::printsOnChosenPaperWithinMargins()
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdfinfo.isEmpty() || pdftotext.isEmpty())
        QSKIP("pdfinfo/pdftotext (poppler-utils) are not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    QVERIFY(printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                              QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter)));
    ReportPreview::Print(threePages(), printer);

    QProcess info;
    info.start(pdfinfo, {path});
    QVERIFY(info.waitForFinished());
    const QString facts = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(facts.contains(QRegularExpression(QStringLiteral("Page size:\\s+612 x 792"))),
             qPrintable(facts));
    QVERIFY2(facts.contains(QRegularExpression(QStringLiteral("Pages:\\s+3"))), qPrintable(facts));

    // Every word lies inside the margins (20 mm = 56.7 pt).
    QProcess text;
    text.start(pdftotext, {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QVERIFY(text.waitForFinished());
    const QString boxes = QString::fromUtf8(text.readAllStandardOutput());
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\""));
    int words = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext(); ++words) {
        const QRegularExpressionMatch m = it.next();
        QVERIFY2(m.captured(1).toDouble() >= 56.0 && m.captured(2).toDouble() >= 56.0,
                 qPrintable(m.captured(0)));
        QVERIFY2(m.captured(3).toDouble() <= 612 - 56.0 && m.captured(4).toDouble() <= 792 - 56.0,
                 qPrintable(m.captured(0)));
    }
    QVERIFY(words >= 6);
}

QTEST_MAIN(TestReportPreview)
#include "test_reportpreview.moc"
