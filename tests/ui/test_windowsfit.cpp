// Every top-level window and dialog of the program, opened as the operator
// opens it, fits the screen: its frame with the title bar inside the screen's
// available area, its title whole. The screen is an offscreen one of the size
// VELMAR_TEST_SCREEN names ("890x627" unless given); ctest runs the program at
// 890 × 627 and again at QT_SCALE_FACTOR=1.5 on 1280 × 900.
#include "helpwindow.h"
#include "mainactions.h"
#include "qtdialogs.h"
#include "reportpreview.h"
#include "russianfiledialog.h"
#include "tcompdivideform.h"
#include "tfabout.h"
#include "thistoryform.h"
#include "tprintform.h"
#include "tthemelistform.h"
#include "windowfixture.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <cmath>
#include <functional>

namespace {

// What a window manager adds around a window, in device pixels: a title bar
// (with its buttons, three of them at most) and a thin frame.
constexpr int TitleBarPixels = 30;
constexpr int FramePixels = 4;

// The reasons a shown window does not fit its screen; empty when it fits.
QStringList misfits(const QWidget *window)
{
    QStringList reasons;
    const QScreen *screen = window->screen();
    const QRect room = screen->availableGeometry();
    const double scale = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    const int titleBar = int(std::ceil(TitleBarPixels / scale));
    const int frame = int(std::ceil(FramePixels / scale));
    const auto size = [](QSize s) {
        return QStringLiteral("%1 × %2").arg(s.width()).arg(s.height());
    };
    const QSize outer = window->size() + QSize(2 * frame, titleBar + frame);
    if (outer.width() > room.width() || outer.height() > room.height())
        reasons << QStringLiteral("%1 with its frame is %2, the screen has %3")
                       .arg(window->windowTitle(), size(outer), size(room.size()));
    if (!room.contains(window->frameGeometry()))
        reasons << QStringLiteral("%1 stands partly off the screen").arg(window->windowTitle());
    if (window->minimumSize().width() > room.width()
        || window->minimumSize().height() > room.height())
        reasons << QStringLiteral("%1 cannot shrink below %2")
                       .arg(window->windowTitle(), size(window->minimumSize()));
    // The title bar shows the title and the program's name after it.
    if (!window->windowTitle().isEmpty()) {
        QFont bold = QApplication::font();
        bold.setBold(true);
        const QString shown =
            window->windowTitle() + QStringLiteral(" — ") + QApplication::applicationDisplayName();
        const int needed = QFontMetrics(bold).horizontalAdvance(shown) + 4 * titleBar;
        if (needed > window->width() + 2 * frame)
            reasons << QStringLiteral("the title «%1» needs %2 of %3")
                           .arg(shown)
                           .arg(needed)
                           .arg(window->width() + 2 * frame);
    }
    return reasons;
}

// Runs `step` on the modal dialog of the class named once it is on screen.
void whenShown(const char *className, std::function<void(QWidget *)> step, int triesLeft = 500)
{
    QTimer::singleShot(10, [className, step, triesLeft] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->inherits(className) && modal->isVisible()) {
            step(modal);
            return;
        }
        if (triesLeft == 0) {
            qWarning("%s was not shown", className);
            if (modal)
                modal->close();
            return;
        }
        whenShown(className, step, triesLeft - 1);
    });
}

} // namespace

class TestWindowsFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        useTestSettings();
        QApplication::setApplicationDisplayName(QStringLiteral("VelmarIdent"));
    }
    void fitsScreen_data();
    void fitsScreen();
    void fileDialogInRussianAndWhole();
};

void TestWindowsFit::fitsScreen_data()
{
    QTest::addColumn<QString>("window");
    for (const char *window : {"main window", "about", "history", "help", "ratio", "name sync",
                               "print settings", "previewer", "printer setup", "open file"})
        QTest::newRow(window) << QString::fromLatin1(window);
}

void TestWindowsFit::fitsScreen()
{
    QFETCH(QString, window);
    WindowFixture f;
    MainActions &a = f.form->Actions();
    QStringList reasons;
    bool seen = false;
    const auto checkAndClose = [&](QWidget *shown) {
        seen = true;
        reasons << misfits(shown);
        shown->close();
    };
    const auto modal = [&](const char *className, QAction *action) {
        whenShown(className, checkAndClose);
        action->trigger();
    };

    if (window == u"main window") {
        checkAndClose(f.form.get());
    } else if (window == u"about") {
        modal("TFAbout", a.AboutAction);
    } else if (window == u"history") {
        modal("THistoryForm", a.HistoryAction);
    } else if (window == u"help") {
        a.HelpAction->trigger();
        checkAndClose(f.form->Help());
    } else if (window == u"ratio") {
        f.selectType(ExampleNames::diesel);
        f.choosePage(TMainIdentForm::DividesPage);
        modal("TCompDivideForm", a.AddRecordAction);
    } else if (window == u"name sync") {
        modal("TThemeListForm", a.SynchroAction);
    } else if (window == u"print settings") {
        modal("TPrintForm", a.PreviewAction);
    } else if (window == u"previewer") {
        whenShown("TPrintForm", [&](QWidget *form) {
            whenShown("ReportPreview", checkAndClose);
            static_cast<TPrintForm *>(form)->BitBtn1()->click();
            form->close();
        });
        a.PreviewAction->trigger();
    } else if (window == u"printer setup") {
        modal("QPrintDialog", a.PrinterSetupAction);
    } else if (window == u"open file") {
        // The operator's file dialog, as the window asks for a chromatogram.
        QtDialogs dialogs(f.form.get());
        whenShown("QFileDialog", checkAndClose);
        dialogs.openFile(QStringLiteral("Открыть хроматограмму"),
                         QStringLiteral("Хроматограммы (*.chr)"), f.dir.path());
    }
    QVERIFY2(seen, qPrintable(window));
    QVERIFY2(reasons.isEmpty(), qPrintable(reasons.join(QStringLiteral("; "))));
}

// The file dialog's list speaks Russian (Qt leaves «Folder», «KiB» in
// English) and its size, type and date columns are as wide as their texts.
void TestWindowsFit::fileDialogInRussianAndWhole()
{
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Хроматограммы")));
    QFile file(folder.filePath(QStringLiteral("gasoline.chr")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, 'x'));
    file.close();

    QStringList texts;
    QStringList cut;
    bool seen = false;
    whenShown("QFileDialog", [&](QWidget *shown) {
        seen = true;
        auto *list = shown->findChild<QTreeView *>();
        QAbstractItemModel *model = list ? list->model() : nullptr;
        // The list is filled by the model's own thread: names first, then
        // sizes and dates. Checked again at each change the model reports.
        const auto listed = [&] {
            const QModelIndex root = list->rootIndex();
            if (model->rowCount(root) < 2)
                return false;
            bool sized = false; // the file's size (a folder has none)
            for (int row = 0; row < model->rowCount(root); ++row) {
                if (model->index(row, 3, root).data().toString().isEmpty())
                    return false;
                sized = sized || !model->index(row, 1, root).data().toString().isEmpty();
            }
            return sized;
        };
        if (model && !listed()) {
            QEventLoop loop;
            const auto check = [&] {
                if (listed())
                    loop.quit();
            };
            connect(model, &QAbstractItemModel::rowsInserted, &loop, check);
            connect(model, &QAbstractItemModel::dataChanged, &loop, check);
            connect(model, &QAbstractItemModel::layoutChanged, &loop, check);
            // Only a dialog that never lists its folder ends here.
            QTimer::singleShot(60000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        if (model) {
            for (int column = 0; column < model->columnCount(list->rootIndex()); ++column) {
                if (list->isColumnHidden(column))
                    continue;
                texts << model->headerData(column, Qt::Horizontal).toString();
                int widest = 0;
                for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
                    const QString text =
                        model->index(row, column, list->rootIndex()).data().toString();
                    texts << text;
                    widest = std::max(widest, list->fontMetrics().horizontalAdvance(text));
                }
                if (column > 0 && list->columnWidth(column) < widest + 4)
                    cut << model->headerData(column, Qt::Horizontal).toString();
            }
        }
        shown->close();
    });
    QtDialogs dialogs;
    dialogs.openFile(QStringLiteral("Открыть хроматограмму"), QStringLiteral("Все файлы (*)"),
                     folder.path());
    QVERIFY(seen);
    const QString all = texts.join(u'|');
    for (const QString &word :
         {QStringLiteral("Хроматограммы"), QStringLiteral("gasoline.chr"), QStringLiteral("Папка"),
          QStringLiteral("Файл CHR"), QStringLiteral("2,0 КБ"), QStringLiteral("Размер")})
        QVERIFY2(texts.contains(word), qPrintable(word + QStringLiteral(" not in ") + all));
    static const QRegularExpression english(QStringLiteral("Folder|File|KiB|bytes|Size|Date"));
    QVERIFY2(!all.contains(english), qPrintable(all));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u',')));
    QCOMPARE(RussianFileDialog::sizeText(512), QStringLiteral("512 байт"));
    QCOMPARE(RussianFileDialog::sizeText(3 * 1024 * 1024 / 2), QStringLiteral("1,5 МБ"));
}

// The offscreen platform with one screen of the size asked for.
int main(int argc, char **argv)
{
    const QString screen = qEnvironmentVariable("VELMAR_TEST_SCREEN", QStringLiteral("890x627"));
    const QStringList sides = screen.split(u'x');
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (sides.size() != 2 || !file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "test_windowsfit: bad VELMAR_TEST_SCREEN or no temporary folder\n");
        return 2;
    }
    file.write(QStringLiteral(R"({ "screens": [ { "name": "test", "x": 0, "y": 0,
        "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })")
                   .arg(sides.at(0), sides.at(1))
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    TestWindowsFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_windowsfit.moc"
