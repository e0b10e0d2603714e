// The report previewer and printing on the offscreen platform: text search
// through the pages, the zoom it opens at, pages drawn only as they come into
// view, export with its progress window and «Отмена», and printing on the
// paper and margins the printer was given.
#include "qtdialogs.h"
#include "reportpreview.h"
#include "reportpreviewpages.h"
#include "reportrenderer.h"
#include "scripteddialogs.h"
#include "texportmod.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
// hold "Бензол". More pages repeat the second.
PreparedReport threePages(int count = 3)
{
    PreparedReport report;
    const QStringList second[] = {{QStringLiteral("Бензол 12,5"), QStringLiteral("Толуол")},
                                  {QStringLiteral("Ксилол")},
                                  {QStringLiteral("Итого"), QStringLiteral("бензол")}};
    for (int page = 0; page < count; ++page) {
        PreparedPage prepared;
        prepared.size = QSizeF(794, 1123);
        prepared.items.push_back(
            textItem(QStringLiteral("Страница %1").arg(page + 1), QRectF(40, 40, 300, 20)));
        PreparedItem picture;
        picture.kind = PreparedItem::Kind::Picture;
        picture.rect = QRectF(40, 80, 100, 100);
        prepared.items.push_back(picture);
        for (const QString &text : second[page < 3 ? page : 1])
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
    void initTestCase();
    void opensAtActualSizeAndFinds();
    void pagesAreDrawnWhenInView();
    void exportReplacesOrCancelKeepsTheFile_data();
    void exportReplacesOrCancelKeepsTheFile();
    void exportDialogDoesNotAskBeforeReplacing();
    void printsOnChosenPaperWithinMargins();

private:
    QTemporaryDir m_dir;
};

void TestReportPreview::initTestCase()
{
    // The export folder the dialogs remember goes to the test's own settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       m_dir.filePath(QStringLiteral("settings")));
}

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
    QCOMPARE(preview.View()->zoomMode(), ReportPageView::Zoom::Custom);
    QCOMPARE(preview.View()->zoomFactor(), 1.0);
    QCOMPARE(preview.PageCount(), 3);
    // Shown, it starts at the top of the first page.
    preview.resize(600, 500);
    preview.show();
    ReportPageView *view = preview.View();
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

// A long report keeps pictures of the few pages last in view only, however
// far it is paged through; the page shown follows the commands and the zoom.
void TestReportPreview::pagesAreDrawnWhenInView()
{
    ScriptedDialogs dialogs;
    QPrinter printer;
    const TExportMod exports;
    ReportPreview preview(threePages(60), printer, dialogs, exports);
    preview.resize(700, 600);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    ReportPageView *view = preview.View();
    QCOMPARE(preview.PageCount(), 60);
    QCOMPARE(preview.CurrentPage(), 1);
    for (const int page : {2, 17, 60, 59, 1, 30}) {
        preview.ShowPage(page);
        view->viewport()->repaint();
        QCOMPARE(preview.CurrentPage(), page);
        QVERIFY(view->keptPictures() >= 1);
        QVERIFY2(view->keptPictures() <= ReportPageView::KeptPictures,
                 qPrintable(QString::number(view->keptPictures())));
    }
    // Whole pages in view: the page stays the current one.
    view->fitInView();
    view->viewport()->repaint();
    QCOMPARE(preview.CurrentPage(), 30);
    QVERIFY(view->zoomFactor() < 1.0);
    view->zoomIn();
    QCOMPARE(preview.CurrentPage(), 30);
    QCOMPARE(view->zoomMode(), ReportPageView::Zoom::Custom);
    // Scrolled to the end by the scroll bar, the last page is current.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QCOMPARE(preview.CurrentPage(), 60);
}

void TestReportPreview::exportReplacesOrCancelKeepsTheFile_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("pdf") << int(ExportFormat::Pdf);
    QTest::newRow("rtf") << int(ExportFormat::Rtf);
    QTest::newRow("ods") << int(ExportFormat::Ods);
    QTest::newRow("xlsx") << int(ExportFormat::Xlsx);
    // Drawn on helper threads beside the window's.
    QTest::newRow("gif") << int(ExportFormat::Gif);
    QTest::newRow("tif") << int(ExportFormat::Tiff);
}

// An existing file: «Отмена» in the progress window leaves it exactly as it
// was, with nothing beside it; exported again, it is replaced without a
// question.
void TestReportPreview::exportReplacesOrCancelKeepsTheFile()
{
    QFETCH(int, format);
    const ExportFilter &filter = ExportFormats::filter(ExportFormat(format));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("отчет.") + filter.suffixes.first());
    const QByteArray earlier = "earlier report";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    ScriptedDialogs dialogs;
    QPrinter printer;
    const TExportMod exports;
    ReportPreview preview(threePages(), printer, dialogs, exports);
    preview.show();

    // The first page's step lets the events through: «Отмена» is pressed there.
    QString label;
    QString button;
    QTimer::singleShot(0, &preview, [&] {
        auto *progress = preview.findChild<QProgressDialog *>(QStringLiteral("ReportProgress"));
        QVERIFY(progress);
        label = progress->labelText();
        if (auto *cancel = progress->findChild<QPushButton *>())
            button = cancel->text();
        progress->cancel();
    });
    dialogs.fileAnswers.enqueue(path);
    preview.Export(ExportFormat(format));
    QVERIFY2(label.contains(QRegularExpression(QStringLiteral("^Экспорт: страница [1-3] из 3$"))),
             qPrintable(label));
    QCOMPARE(button, QStringLiteral("Отмена"));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), earlier);
    kept.close();
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(path).fileName()});

    dialogs.fileAnswers.enqueue(path);
    preview.Export(ExportFormat(format));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(kept.readAll() != earlier);
    QCOMPARE(dialogs.texts(ScriptedDialogs::Kind::SaveFile).size(), 2);
    QCOMPARE(dialogs.unexpected.size(), 0);
    // No progress window is left behind.
    QVERIFY(!preview.findChild<QProgressDialog *>());
}

// The window's save dialog of an export is told not to ask before a file of
// the chosen name is replaced.
void TestReportPreview::exportDialogDoesNotAskBeforeReplacing()
{
    QtDialogs dialogs;
    bool seen = false;
    bool asks = true;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            seen = true;
            asks = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            dialog->reject();
        }
    });
    poll.start(10);
    QVERIFY(dialogs
                .replaceFile(QStringLiteral("Экспорт: Документ PDF"),
                             QStringLiteral("Документ PDF (*.pdf)"), m_dir.filePath("1"))
                .isEmpty());
    QVERIFY(seen);
    QVERIFY(!asks);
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
