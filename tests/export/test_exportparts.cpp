// The parts of the export formats that decide what lands where: the list of
// formats and their file names, numbers recognised in report texts, and the
// grid the table-shaped formats lay the pages on.
#include "bmpwriter.h"
#include "checkedsavefile.h"
#include "exportformats.h"
#include "exportgrid.h"
#include "numbertext.h"
#include "pagepictures.h"
#include "pagesource.h"
#include "stagedfiles.h"
#include "texportmod.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <csignal>
#include <mutex>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

Q_DECLARE_METATYPE(std::optional<NumberText>)

namespace {

PreparedItem text(double left, double top, double width, double height, const QString &line)
{
    PreparedItem item;
    item.rect = QRectF(left, top, width, height);
    if (!line.isEmpty())
        item.lines.push_back({line, QPointF(left + 2, top + 10)});
    return item;
}

PreparedItem gradient(double left, double top, double width, double height)
{
    PreparedItem item;
    item.kind = PreparedItem::Kind::Gradient;
    item.rect = QRectF(left, top, width, height);
    item.topColor = Qt::white;
    item.bottomColor = QColor(0xAA, 0xAA, 0xAA);
    return item;
}

// Three pages whose items stand at different places, with a framed and
// filled cell, a gradient bar, a picture and several fonts: what the writers
// gather over the whole report before the first page (columns, fonts,
// colours, margins) differs from page to page.
PreparedReport mixedPages()
{
    PreparedReport report;
    for (int index = 0; index < 3; ++index) {
        PreparedPage page;
        page.size = QSizeF(794, 1123);
        page.items.push_back(gradient(30, 30, 700, 40));
        PreparedItem title =
            text(40 + 10 * index, 40, 400, 24, QStringLiteral("Отчет %1").arg(index));
        title.text = title.lines.front().text;
        title.font.family =
            index == 1 ? QStringLiteral("Times New Roman") : QStringLiteral("Arial");
        title.font.bold = true;
        page.items.push_back(title);
        PreparedItem cell = text(60 + 25 * index, 100, 120, 20, QStringLiteral("7,1"));
        cell.text = QStringLiteral("7,1");
        cell.fill = QColor(0xF0, 0xE0, 0xD0 + index);
        cell.frame.sides = ReportFrame::All;
        cell.frame.color = QColor(0x80, 0x80, 0x80);
        cell.hAlign = CellStyle::HAlign::Right;
        page.items.push_back(cell);
        if (index == 1) {
            QImage image(30, 20, QImage::Format_RGB32);
            image.fill(QColor(0x20, 0x60, 0xA0));
            PreparedItem picture;
            picture.kind = PreparedItem::Kind::Picture;
            picture.rect = QRectF(300, 200, 30, 20);
            picture.picture = std::make_shared<ImagePicture>(image);
            page.items.push_back(picture);
        }
        PreparedItem footer =
            text(40, 1080, 500, 16, QStringLiteral("Страница %1 из 3").arg(index + 1));
        footer.pageFooter = true;
        footer.font.color = QColor(0x33, 0x33, 0x33);
        page.items.push_back(footer);
        report.pages.push_back(page);
    }
    return report;
}

// What a file says, without what changes from one run to the next: the
// date a spreadsheet was created, and the packages' dates and zip framing
// (their entries are compared instead, all but the dated ones).
QByteArray comparable(const QString &path, QString *problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    if (!bytes.startsWith("PK"))
        return QString::fromUtf8(bytes)
            .remove(QRegularExpression(QStringLiteral("<Created>[^<]*</Created>")))
            .toUtf8();
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        *problem = QStringLiteral("python3 is not installed");
        return {};
    }
    QProcess unzip;
    unzip.start(python, {QStringLiteral("-c"),
                         QStringLiteral(
                             "import sys, zipfile\n"
                             "z = zipfile.ZipFile(sys.argv[1])\n"
                             "for n in sorted(z.namelist()):\n"
                             "    if n not in ('meta.xml', 'docProps/core.xml'):\n"
                             "        sys.stdout.buffer.write(n.encode() + b'\\n' + z.read(n))\n"),
                         path});
    unzip.waitForFinished(60000);
    return unzip.readAllStandardOutput();
}

const GridCell *cellWithText(const GridPage &page, const QString &text)
{
    for (const GridCell &cell : page.cells)
        if (cell.text == text)
            return &cell;
    return nullptr;
}

} // namespace

class TestExportParts : public QObject
{
    Q_OBJECT

private slots:
    void elevenFormatsInTheList();
    void formatByFileName_data();
    void formatByFileName();
    void pageFileNames_data();
    void pageFileNames();
    void numbersInReportTexts_data();
    void numbersInReportTexts();
    void gridJoinsNearEdgesAndSpansCells();
    void gridOverlapsAndBackgrounds();
    void gridStripGivesUpAPartToAText_data();
    void gridStripGivesUpAPartToAText();
    void killedPictureExportIsPutRight_data();
    void killedPictureExportIsPutRight();
    void liveExportFolderIsLeftAlone();
    void pagesDoneWhenNoThreadStarts();
    void spooledPagesWriteTheSameFile_data();
    void spooledPagesWriteTheSameFile();
    void spoolLiesBesideTheTarget_data();
    void spoolLiesBesideTheTarget();
    void bmpKeepsEveryPixel_data();
    void bmpKeepsEveryPixel();
};

void TestExportParts::elevenFormatsInTheList()
{
    const TExportMod exports;
    QStringList captions;
    QStringList proposed;
    for (const ExportFilter &filter : exports.Filters()) {
        captions << filter.caption;
        proposed << filter.proposedName;
    }
    QCOMPARE(captions.size(), 11);
    QCOMPARE(captions.first(), QStringLiteral("Документ PDF"));
    // Every format but the two OpenDocument ones proposes "1".
    QCOMPARE(proposed, (QStringList{"1", "1", "1", "", "", "1", "1", "1", "1", "1", "1"}));
    QCOMPARE(ExportFormats::filter(ExportFormat::Html).dialogFilter(),
             QStringLiteral("Страница HTML (*.html *.htm)"));
}

void TestExportParts::formatByFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format"); // -1: none

    QTest::newRow("pdf") << "a/report.pdf" << int(ExportFormat::Pdf);
    QTest::newRow("capitals") << "REPORT.PDF" << int(ExportFormat::Pdf);
    QTest::newRow("htm") << "r.htm" << int(ExportFormat::Html);
    QTest::newRow("xml is the spreadsheet") << "r.xml" << int(ExportFormat::SpreadsheetXml);
    QTest::newRow("jpeg") << "r.jpeg" << int(ExportFormat::Jpeg);
    QTest::newRow("tif") << "r.tif" << int(ExportFormat::Tiff);
    QTest::newRow("dots before") << "r.v1.xlsx" << int(ExportFormat::Xlsx);
    QTest::newRow("unknown") << "r.txt" << -1;
    QTest::newRow("old workbook") << "r.xls" << -1;
    QTest::newRow("none") << "report" << -1;
    QTest::newRow("dot in the folder only") << "a.pdf/report" << -1;
}

void TestExportParts::formatByFileName()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    const std::optional<ExportFormat> found = ExportFormats::forFileName(name);
    QCOMPARE(found ? int(*found) : -1, format);
}

void TestExportParts::pageFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("expected");

    QTest::newRow("first page") << "/d/1.bmp" << 1 << "/d/1.bmp";
    QTest::newRow("second page") << "/d/1.bmp" << 2 << "/d/1_2.bmp";
    QTest::newRow("tenth page") << "/d/отчет.jpg" << 10 << "/d/отчет_10.jpg";
    QTest::newRow("two dots") << "/d/a.b.gif" << 3 << "/d/a.b_3.gif";
    QTest::newRow("no ending") << "/d.x/page" << 2 << "/d.x/page_2";
}

void TestExportParts::pageFileNames()
{
    QFETCH(QString, name);
    QFETCH(int, page);
    QFETCH(QString, expected);
    QCOMPARE(ExportFormats::pageFileName(name, page), expected);
}

void TestExportParts::numbersInReportTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");

    QTest::newRow("whole") << "42" << true << 42.0 << 0;
    QTest::newRow("zero") << "0" << true << 0.0 << 0;
    QTest::newRow("decimal comma") << "12,5" << true << 12.5 << 1;
    QTest::newRow("fixed decimals") << "3,500000" << true << 3.5 << 6;
    QTest::newRow("negative") << "-0,25" << true << -0.25 << 2;
    QTest::newRow("leading zero") << "007" << false << 0.0 << 0;
    QTest::newRow("decimal point") << "12.5" << false << 0.0 << 0;
    QTest::newRow("exponent") << "1E-7" << false << 0.0 << 0;
    QTest::newRow("no decimals after comma") << "12," << false << 0.0 << 0;
    QTest::newRow("comma only") << "," << false << 0.0 << 0;
    QTest::newRow("blank") << " " << false << 0.0 << 0;
    QTest::newRow("thousands") << "1 000" << false << 0.0 << 0;
    QTest::newRow("plus") << "+1" << false << 0.0 << 0;
    QTest::newRow("16 digits") << "1234567890123456" << false << 0.0 << 0;
    QTest::newRow("other digits") << "١٢" << false << 0.0 << 0;
    QTest::newRow("name with number") << "Сорт 1" << false << 0.0 << 0;
}

void TestExportParts::numbersInReportTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(double, value);
    QFETCH(int, decimals);
    const std::optional<NumberText> parsed = NumberText::parse(text);
    QCOMPARE(parsed.has_value(), number);
    if (!parsed)
        return;
    QCOMPARE(parsed->value, value);
    QCOMPARE(parsed->decimals, decimals);
    QCOMPARE(parsed->format(),
             decimals == 0 ? QStringLiteral("0") : "0." + QString(decimals, QLatin1Char('0')));
}

void TestExportParts::gridJoinsNearEdgesAndSpansCells()
{
    // Two header cells overlapping by two units share a grid line; a cell
    // over both columns below them spans two columns; a tall cell beside two
    // short ones spans two rows.
    PreparedReport report;
    PreparedPage page;
    page.size = QSizeF(794, 1123);
    page.items = {text(0, 0, 400, 16, "Компонент"),   text(398, 0, 94, 16, "Концентрация"),
                  text(0, 16, 492, 16, "Вся строка"), text(0, 32, 100, 32, "Высокая"),
                  text(100, 32, 392, 16, "Верх"),     text(100, 48, 392, 16, "Низ")};
    report.pages.push_back(page);
    const ExportGrid grid(report);
    QCOMPARE(grid.columns(), (std::vector<double>{0, 100, 398, 492}));
    const GridPage laid = grid.page(0);
    QCOMPARE(laid.rows, (std::vector<double>{0, 16, 32, 48, 64}));

    const GridCell *header = cellWithText(laid, "Компонент");
    QVERIFY(header);
    QCOMPARE(header->columnSpan, 2);
    QCOMPARE(cellWithText(laid, "Концентрация")->column, 2);
    QCOMPARE(cellWithText(laid, "Вся строка")->columnSpan, 3);
    const GridCell *tall = cellWithText(laid, "Высокая");
    QCOMPARE(tall->rowSpan, 2);
    QCOMPARE(tall->columnSpan, 1);
    QCOMPARE(laid.ownerAt(3, 0, grid.columnCount()), laid.ownerAt(2, 0, grid.columnCount()));
    QCOMPARE(cellWithText(laid, "Низ")->row, 3);
    // The cells come by row, then column.
    for (std::size_t i = 1; i < laid.cells.size(); ++i)
        QVERIFY(laid.cells[i - 1].row < laid.cells[i].row
                || (laid.cells[i - 1].row == laid.cells[i].row
                    && laid.cells[i - 1].column < laid.cells[i].column));
}

void TestExportParts::gridOverlapsAndBackgrounds()
{
    // A title strip: a gradient behind two texts with a gap between them. An
    // empty framed cell with a text laid over it later takes the text; a text
    // over a cell that has one adds its lines.
    PreparedReport report;
    PreparedPage page;
    page.size = QSizeF(794, 1123);
    page.items = {gradient(0, 0, 694, 26),
                  text(0, 0, 395, 26, "VelmarIdent"),
                  text(401, 0, 293, 26, "Дата"),
                  text(0, 40, 200, 20, ""),
                  text(0, 40, 200, 20, "Поверх пустой"),
                  text(0, 40, 200, 20, "Ещё одна")};
    report.pages.push_back(page);
    const ExportGrid grid(report);
    const GridPage laid = grid.page(0);
    const QColor strip = QColor(0xD4, 0xD4, 0xD4);

    QCOMPARE(cellWithText(laid, "VelmarIdent")->fill, strip);
    QCOMPARE(cellWithText(laid, "Дата")->fill, strip);
    // The gap between the two texts is a blank cell in the strip's colour.
    QCOMPARE(grid.columns(), (std::vector<double>{0, 200, 395, 401, 694}));
    const int gapColumn = 2;
    const int gap = laid.ownerAt(0, gapColumn, grid.columnCount());
    QVERIFY(gap >= 0);
    QVERIFY(laid.cells[std::size_t(gap)].text.isEmpty());
    QCOMPARE(laid.cells[std::size_t(gap)].fill, strip);

    QVERIFY(!cellWithText(laid, "Поверх пустой"));
    QVERIFY(cellWithText(laid, "Поверх пустой\nЕщё одна"));
    int cellsAt40 = 0;
    for (const GridCell &cell : laid.cells)
        cellsAt40 += laid.rows[std::size_t(cell.row)] == 40;
    QCOMPARE(cellsAt40, 1);
}

void TestExportParts::gridStripGivesUpAPartToAText_data()
{
    // The page footer: a grey bar over the width, its text on the right, and
    // a line of its own laid over a part of it afterwards.
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("column");    // the line's cell
    QTest::addColumn<int>("barColumn"); // the bar's cell after it
    QTest::addColumn<int>("barColumns");
    QTest::newRow("leading part") << 0.0 << 345.0 << 0 << 1 << 2;
    QTest::newRow("trailing part") << 500.0 << 190.0 << 2 << 0 << 2;
}

void TestExportParts::gridStripGivesUpAPartToAText()
{
    QFETCH(double, left);
    QFETCH(double, width);
    QFETCH(int, column);
    QFETCH(int, barColumn);
    QFETCH(int, barColumns);
    PreparedReport report;
    PreparedPage page;
    page.size = QSizeF(794, 1123);
    PreparedItem bar = text(0, 1000, 690, 16, "13.12.2026    1/2");
    bar.fill = QColor(0xC0, 0xC0, 0xC0);
    bar.frame.sides = ReportFrame::All;
    PreparedItem line = text(left, 1000, width, 16, "Каталог: base.db, ревизия 7");
    line.font.size = 7;
    // Another item's edges in the middle, so the line's columns are a run.
    page.items = {text(0, 0, 345, 16, "A"), text(345, 0, 155, 16, "B"), text(500, 0, 190, 16, "C"),
                  bar, line};
    report.pages.push_back(page);
    const ExportGrid grid(report);
    QCOMPARE(grid.columns(), (std::vector<double>{0, 345, 500, 690}));
    const GridPage laid = grid.page(0);

    const GridCell *own = cellWithText(laid, "Каталог: base.db, ревизия 7");
    QVERIFY2(own, "the line was joined to the bar's text");
    QCOMPARE(own->column, column);
    QCOMPARE(own->rowSpan, 1);
    QCOMPARE(own->fill, QColor(0xC0, 0xC0, 0xC0));
    const GridCell *rest = cellWithText(laid, "13.12.2026    1/2");
    QVERIFY(rest);
    QCOMPARE(rest->column, barColumn);
    QCOMPARE(rest->columnSpan, barColumns);
    // The frame goes round the two parts together.
    const bool first = column == 0;
    QCOMPARE(own->frame.sides,
             ReportFrame::All & ~(first ? ReportFrame::Right : ReportFrame::Left));
    QCOMPARE(rest->frame.sides,
             ReportFrame::All & ~(first ? ReportFrame::Left : ReportFrame::Right));
    // The strip's row is covered from end to end.
    const int cols = grid.columnCount();
    for (int c = 0; c < cols; ++c)
        QVERIFY(laid.ownerAt(own->row, c, cols) >= 0);
}

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".velmar-export-*")},
                                  QDir::AllEntries | QDir::Hidden);
}

} // namespace

void TestExportParts::killedPictureExportIsPutRight_data()
{
    // Where the export is killed: while the pages are written (-1), before
    // the move of page n, or after every move, before an earlier run's third
    // page is removed (2).
    QTest::addColumn<int>("killAt");
    QTest::addColumn<bool>("newSet");
    QTest::newRow("while writing") << -1 << false;
    QTest::newRow("before the first move") << 0 << true;
    QTest::newRow("between the moves") << 1 << true;
    QTest::newRow("before the removal") << 2 << true;
}

void TestExportParts::killedPictureExportIsPutRight()
{
    QFETCH(int, killAt);
    QFETCH(bool, newSet);
    QTemporaryDir dir;
    const QStringList pages{dir.filePath("p.gif"), dir.filePath("p_2.gif"),
                            dir.filePath("p_3.gif")};
    for (const QString &page : pages) {
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old " + page.toUtf8());
    }

    // A process of its own, killed outright at that point: nothing of it
    // runs after the kill, as after kill -9.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        try {
            StagedFiles files(pages.mid(0, 2));
            for (int i = 0; i < 2; ++i)
                files.write(i,
                            [&](CheckedSaveFile &file) { file.write("new " + pages[i].toUtf8()); });
            if (killAt < 0)
                ::raise(SIGKILL);
            StagedFiles::setMoveHook([killAt](int index) {
                if (index == killAt)
                    ::raise(SIGKILL);
            });
            files.commit({pages[2]});
        } catch (...) {
        }
        ::_exit(3);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    QCOMPARE(leftovers(dir.path()).size(), 1);

    // The next export into that folder (or anything that stages files there).
    StagedFiles::recoverAbandoned(dir.path());
    QCOMPARE(leftovers(dir.path()), QStringList());
    for (int i = 0; i < 2; ++i)
        QCOMPARE(contents(pages[i]), (newSet ? "new " : "old ") + pages[i].toUtf8());
    QCOMPARE(QFile::exists(pages[2]), !newSet);
}

void TestExportParts::liveExportFolderIsLeftAlone()
{
    QTemporaryDir dir;
    const QString page = dir.filePath("p.gif");
    StagedFiles files({page});
    files.write(0, [](CheckedSaveFile &file) { file.write("new"); });
    StagedFiles::recoverAbandoned(dir.path());
    QCOMPARE(leftovers(dir.path()).size(), 1);
    files.commit();
    QCOMPARE(contents(page), QByteArray("new"));
}

void TestExportParts::pagesDoneWhenNoThreadStarts()
{
    // A limit of one process for the user: no helper thread starts (as under
    // "ulimit -u 1"), and the pages must still be done, on this thread.
    if (::geteuid() == 0)
        QSKIP("the process limit does not hold for root: the unprivileged run does this case");
    rlimit before{};
    QCOMPARE(::getrlimit(RLIMIT_NPROC, &before), 0);
    rlimit one = before;
    one.rlim_cur = 1;
    QCOMPARE(::setrlimit(RLIMIT_NPROC, &one), 0);
    std::vector<int> done(8, 0);
    std::mutex lock;
    PagePictures::forEachPage(int(done.size()), [&](int page) {
        const std::lock_guard<std::mutex> locker(lock);
        ++done[std::size_t(page)];
    });
    QCOMPARE(::setrlimit(RLIMIT_NPROC, &before), 0);
    QCOMPARE(done, std::vector<int>(8, 1));
}

void TestExportParts::spooledPagesWriteTheSameFile_data()
{
    QTest::addColumn<int>("format");
    for (const ExportFilter &filter : ExportFormats::all())
        if (filter.format != ExportFormat::Pdf)
            QTest::newRow(qPrintable(filter.suffixes.first())) << int(filter.format);
}

// Pages handed over one at a time and kept in a temporary file give the
// same file as the whole report in memory, for every format that reads them
// back (PDF draws each page as it comes).
void TestExportParts::spooledPagesWriteTheSameFile()
{
    QFETCH(int, format);
    const ExportFilter &filter = ExportFormats::filter(ExportFormat(format));
    const PreparedReport report = mixedPages();
    QTemporaryDir dir;
    // The same name in two folders: HTML names its page after the file.
    const QString name = QStringLiteral("/отчет.") + filter.suffixes.first();
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("whole"))
            && QDir(dir.path()).mkpath(QStringLiteral("spooled")));
    const QString whole = dir.filePath(QStringLiteral("whole")) + name;
    const QString spooled = dir.filePath(QStringLiteral("spooled")) + name;
    const TExportMod exports;
    exports.Export(report, ExportFormat(format), whole);
    PageSpool spool;
    for (const PreparedPage &page : report.pages)
        spool.add(page);
    QCOMPARE(spool.pageCount(), 3);
    exports.Export(spool, ExportFormat(format), spooled);

    for (int page = 1; page <= (filter.pagePictures ? 3 : 1); ++page) {
        QString problem;
        const QByteArray expected = comparable(ExportFormats::pageFileName(whole, page), &problem);
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
        QVERIFY(!expected.isEmpty());
        QVERIFY2(comparable(ExportFormats::pageFileName(spooled, page), &problem) == expected,
                 qPrintable(QStringLiteral("page %1").arg(page)));
    }
}

namespace {

// The files this process holds open that no longer have a name, by the
// folder they were in.
QStringList unnamedOpenFiles()
{
    QStringList files;
    for (int handle = 0; handle < 1024; ++handle) {
        char target[4096];
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(handle);
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        const QString path =
            length > 0 ? QFile::decodeName(QByteArray(target, qsizetype(length))) : QString();
        if (path.endsWith(QStringLiteral(" (deleted)")))
            files << QFileInfo(path).absolutePath();
    }
    return files;
}

} // namespace

void TestExportParts::spoolLiesBesideTheTarget_data()
{
    QTest::addColumn<QString>("folder"); // of the target, in the temporary folder
    QTest::addColumn<bool>("beside");
    QTest::newRow("the target's folder") << "отчеты" << true;
    // Its fault is the export's to report when it saves; the pages wait in
    // the system's temporary folder meanwhile.
    QTest::newRow("a missing folder: the system's") << "нет такой" << false;
}

// The pages of a long report wait beside the file they are for, where the
// file will need room anyway, not in a system temporary folder that may be
// small; the spool has no name there, so nothing is left behind.
void TestExportParts::spoolLiesBesideTheTarget()
{
    QFETCH(QString, folder);
    QFETCH(bool, beside);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("отчеты")));
    const QString target = dir.filePath(folder + QStringLiteral("/отчет.odt"));
    const QStringList before = unnamedOpenFiles();
    {
        PageSpool spool(target);
        spool.add(mixedPages().pages.front());
        QCOMPARE(spool.page(0)->items.size(), mixedPages().pages.front().items.size());
        QStringList added = unnamedOpenFiles();
        for (const QString &file : before)
            added.removeOne(file);
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.front() == QFileInfo(target).absolutePath(), beside);
        QCOMPARE(QDir(dir.filePath(QStringLiteral("отчеты")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }
    QCOMPARE(unnamedOpenFiles(), before);
}

QTEST_MAIN(TestExportParts)
void TestExportParts::bmpKeepsEveryPixel_data()
{
    QTest::addColumn<int>("colours"); // distinct colours of the picture
    QTest::addColumn<int>("bitsPerPixel");
    // Odd widths: every line is padded to four bytes.
    QTest::newRow("one colour") << 1 << 8;
    QTest::newRow("256 colours: a palette") << 256 << 8;
    QTest::newRow("257 colours: full colour") << 257 << 24;
}

void TestExportParts::bmpKeepsEveryPixel()
{
    QFETCH(int, colours);
    QFETCH(int, bitsPerPixel);
    QImage picture(37, 23, QImage::Format_RGB32);
    // White and colours - 1 others; the last pixel, after the last line's
    // padding, repeats one of them.
    picture.fill(Qt::white);
    auto colour = [](int i) { return qRgb(i % 256, (i * 7) % 256, i / 256 * 200 + 1); };
    for (int i = 0; i < colours - 1; ++i)
        picture.setPixel(i % picture.width(), i / picture.width(), colour(i));
    if (colours > 1)
        picture.setPixel(picture.width() - 1, picture.height() - 1, colour(0));
    picture.setDotsPerMeterX(3780);
    picture.setDotsPerMeterY(3780);
    QBuffer file;
    QVERIFY(file.open(QIODevice::WriteOnly));
    BmpWriter::write(picture, file);
    file.close();

    const QByteArray bytes = file.data();
    QCOMPARE(bytes.left(2), QByteArray("BM"));
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 2), quint32(bytes.size()));
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 28), quint16(bitsPerPixel));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QImageReader reader(&file, "bmp");
    const QImage read = reader.read();
    QVERIFY2(!read.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(read.convertToFormat(QImage::Format_RGB32), picture);
    QCOMPARE(read.dotsPerMeterX(), 3780);
}

#include "test_exportparts.moc"
