#include "reportpreview.h"

#include "dialogs.h"
#include "printcontroller.h"
#include "reporterror.h"
#include "reportpreviewpages.h"
#include "reportpreviewprogress.h"
#include "reportrenderer.h"
#include "texportmod.h"
#include "themeicons.h"
#include "windowgeometry.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

ReportPreview::ReportPreview(PreparedReport AReport, QPrinter &APrinter, Dialogs &dialogs,
                             const TExportMod &AExports, QWidget *parent)
    : QDialog(parent)
    , m_report(std::move(AReport))
    , m_printer(APrinter)
    , m_dialogs(dialogs)
    , m_exportMod(AExports)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("Просмотр отчета"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    WindowGeometry::fitToScreen(this, QSize(900, 760));

    m_view = new ReportPageView(this);
    m_view->setReport(&m_report);
    m_view->setOverlay([this](QPainter &painter, int page) { markFound(painter, page); });
    connect(m_view, &ReportPageView::currentPageChanged, this, &ReportPreview::updatePageState);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("PreviewToolBar"));
    bar->setIconSize(QSize(22, 22));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto add = [bar](const QString &text, const QString &icon, QStyle::StandardPixmap fallback,
                     const QKeySequence &key = {}) {
        QAction *action = bar->addAction(ThemeIcons::icon(icon, fallback), text);
        action->setToolTip(text);
        action->setShortcut(key);
        return action;
    };

    m_print = add(QStringLiteral("Печать"), QStringLiteral("document-print"),
                  QStyle::SP_DialogSaveButton, QKeySequence(QKeySequence::Print));
    connect(m_print, &QAction::triggered, this, &ReportPreview::PrintReport);

    // The export formats are a list: each entry writes one format.
    auto *exportButton = new QToolButton(bar);
    exportButton->setObjectName(QStringLiteral("ExportButton"));
    exportButton->setIcon(
        ThemeIcons::icon(QStringLiteral("document-export"), QStyle::SP_DialogSaveButton));
    exportButton->setToolTip(QStringLiteral("Экспорт"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    for (const ExportFilter &filter : m_exportMod.Filters()) {
        auto *action = new QAction(filter.caption, exportButton);
        action->setObjectName(QStringLiteral("Export") + filter.suffixes.first().toUpper());
        const ExportFormat format = filter.format;
        connect(action, &QAction::triggered, this, [this, format] { Export(format); });
        exportButton->addAction(action);
        m_exports << action;
        if (format == ExportFormat::Pdf)
            m_exportPdf = action;
    }
    bar->addWidget(exportButton);
    bar->addSeparator();

    QAction *zoomIn = add(QStringLiteral("Увеличить"), QStringLiteral("zoom-in"),
                          QStyle::SP_ArrowUp, QKeySequence(QKeySequence::ZoomIn));
    connect(zoomIn, &QAction::triggered, m_view, [this] { m_view->zoomIn(); });
    QAction *zoomOut = add(QStringLiteral("Уменьшить"), QStringLiteral("zoom-out"),
                           QStyle::SP_ArrowDown, QKeySequence(QKeySequence::ZoomOut));
    connect(zoomOut, &QAction::triggered, m_view, [this] { m_view->zoomOut(); });
    QAction *actualSize =
        add(QStringLiteral("Масштаб 100 %"), QStringLiteral("zoom-original"),
            QStyle::SP_FileDialogDetailedView, QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(actualSize, &QAction::triggered, this, &ReportPreview::ShowActualSize);
    QAction *fitWidth = add(QStringLiteral("По ширине страницы"), QStringLiteral("zoom-fit-width"),
                            QStyle::SP_TitleBarMaxButton);
    connect(fitWidth, &QAction::triggered, m_view, &ReportPageView::fitToWidth);
    QAction *fitPage = add(QStringLiteral("Страница целиком"), QStringLiteral("zoom-fit-best"),
                           QStyle::SP_TitleBarNormalButton);
    connect(fitPage, &QAction::triggered, m_view, &ReportPageView::fitInView);
    bar->addSeparator();

    m_first = add(QStringLiteral("Первая страница"), QStringLiteral("go-first"),
                  QStyle::SP_MediaSkipBackward, QKeySequence(Qt::CTRL | Qt::Key_Home));
    connect(m_first, &QAction::triggered, this, [this] { ShowPage(1); });
    m_prior = add(QStringLiteral("Предыдущая страница"), QStringLiteral("go-previous"),
                  QStyle::SP_MediaSeekBackward, QKeySequence(Qt::Key_PageUp));
    connect(m_prior, &QAction::triggered, this, [this] { ShowPage(CurrentPage() - 1); });
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("PageLabel"));
    m_pageLabel->setContentsMargins(6, 0, 6, 0);
    bar->addWidget(m_pageLabel);
    m_next = add(QStringLiteral("Следующая страница"), QStringLiteral("go-next"),
                 QStyle::SP_MediaSeekForward, QKeySequence(Qt::Key_PageDown));
    connect(m_next, &QAction::triggered, this, [this] { ShowPage(CurrentPage() + 1); });
    m_last = add(QStringLiteral("Последняя страница"), QStringLiteral("go-last"),
                 QStyle::SP_MediaSkipForward, QKeySequence(Qt::CTRL | Qt::Key_End));
    connect(m_last, &QAction::triggered, this, [this] { ShowPage(PageCount()); });
    bar->addSeparator();

    m_findEdit = new QLineEdit(bar);
    m_findEdit->setObjectName(QStringLiteral("FindEdit"));
    m_findEdit->setPlaceholderText(QStringLiteral("Найти текст"));
    m_findEdit->setClearButtonEnabled(true);
    m_findEdit->setMaximumWidth(220);
    bar->addWidget(m_findEdit);
    QAction *focusFind = new QAction(this);
    focusFind->setShortcut(QKeySequence::Find);
    addAction(focusFind);
    connect(focusFind, &QAction::triggered, m_findEdit, [this] {
        m_findEdit->setFocus(Qt::ShortcutFocusReason);
        m_findEdit->selectAll();
    });
    m_findNext = add(QStringLiteral("Найти далее"), QStringLiteral("edit-find"),
                     QStyle::SP_FileDialogContentsView, QKeySequence(QKeySequence::FindNext));
    m_findNext->setObjectName(QStringLiteral("FindNextAction"));
    connect(m_findNext, &QAction::triggered, this, [this] { FindText(m_findEdit->text()); });
    connect(m_findEdit, &QLineEdit::returnPressed, m_findNext, &QAction::trigger);
    bar->addSeparator();

    QAction *close = add(QStringLiteral("Закрыть"), QStringLiteral("window-close"),
                         QStyle::SP_DialogCloseButton);
    connect(close, &QAction::triggered, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_view, 1);

    // The pages open at their actual size.
    ShowActualSize();
    updatePageState();
}

ReportPreview::~ReportPreview()
{
    // The report's pages go now, and the heap's free pages back to the
    // system: a big report's memory is not kept after it is closed.
    m_view->setReport(nullptr);
    m_report = PreparedReport();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

int ReportPreview::PageCount() const
{
    return m_view->pageCount();
}

int ReportPreview::CurrentPage() const
{
    return m_view->currentPage();
}

void ReportPreview::ShowPage(int APage)
{
    m_view->setCurrentPage(std::clamp(APage, 1, std::max(1, PageCount())));
    updatePageState();
}

void ReportPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The view centres its current page: at 100 % that is the middle of the
    // first page. The reader starts at its top, once the view has its size.
    QTimer::singleShot(0, this, &ReportPreview::showTopOfReport);
}

void ReportPreview::showTopOfReport()
{
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->minimum());
    m_view->horizontalScrollBar()->setValue(
        (m_view->horizontalScrollBar()->minimum() + m_view->horizontalScrollBar()->maximum()) / 2);
}

void ReportPreview::ShowActualSize()
{
    m_view->setZoomFactor(1.0);
}

bool ReportPreview::FindText(const QString &AText)
{
    if (AText.isEmpty())
        return false;
    // A new text is looked for from the top of the page on view; the same
    // text again goes on after the last match.
    const ReportSearch::Hit after = AText == m_foundText ? m_found : ReportSearch::Hit{};
    const ReportSearch::Hit hit = ReportSearch::findNext(m_report, AText, after, CurrentPage() - 1);
    m_foundText = AText;
    // The pages are drawn again only when the mark moves.
    if (hit != m_found) {
        m_found = hit;
        m_view->redraw();
    }
    if (!hit.isValid()) {
        m_dialogs.information(QStringLiteral("Текст «%1» в отчете не найден.").arg(AText));
        return false;
    }
    ShowPage(hit.page + 1);
    return true;
}

void ReportPreview::markFound(QPainter &APainter, int APage) const
{
    if (APage != m_found.page)
        return;
    const PreparedItem &item = m_report.pages[std::size_t(APage)].items[std::size_t(m_found.item)];
    APainter.fillRect(item.rect, QColor(255, 200, 0, 90));
    APainter.setPen(QPen(QColor(230, 140, 0), 1.5));
    APainter.drawRect(item.rect);
}

void ReportPreview::updatePageState()
{
    const int count = PageCount();
    const int page = CurrentPage();
    m_pageLabel->setText(QStringLiteral("Страница %1 из %2").arg(page).arg(count));
    m_first->setEnabled(page > 1);
    m_prior->setEnabled(page > 1);
    m_next->setEnabled(page < count);
    m_last->setEnabled(page < count);
    m_print->setEnabled(count > 0);
    for (QAction *action : std::as_const(m_exports))
        action->setEnabled(count > 0);
}

void ReportPreview::PrintReport()
{
    if (AskPrinter && !AskPrinter(m_printer, PageCount()))
        return;
    try {
        Print(m_report, m_printer);
    } catch (const ReportError &e) {
        m_dialogs.show(e);
    }
}

void ReportPreview::Export(ExportFormat AFormat)
{
    // The pages are written on this thread, one at a time, each followed by
    // the window's events: the previewer repaints and «Отмена» is heard.
    ReportProgressWindow progress(this, QStringLiteral("Экспорт"));
    PrintController::exportReport(
        m_dialogs, m_exportMod, m_report, AFormat,
        ExportProgress([&progress](int done, int total) { return progress.step(done, total); }));
}

void ReportPreview::Print(const PreparedReport &AReport, QPrinter &APrinter)
{
    PreparedReport chosen;
    const PreparedReport *pages = &AReport;
    if (APrinter.printRange() == QPrinter::PageRange && APrinter.fromPage() > 0) {
        const int from = std::max(1, APrinter.fromPage());
        const int to = std::min(AReport.pageCount(), std::max(from, APrinter.toPage()));
        for (int page = from; page <= to; ++page)
            chosen.pages.push_back(AReport.pages[std::size_t(page - 1)]);
        pages = &chosen;
        if (chosen.pages.empty())
            return; // the range lies beyond the report's last page
    }
    // The paper and margins chosen for the printer hold for a file too.
    if (APrinter.outputFormat() == QPrinter::PdfFormat && !APrinter.outputFileName().isEmpty())
        ReportRenderer::writePdf(*pages, APrinter.outputFileName(), APrinter.docName(),
                                 APrinter.pageLayout());
    else
        ReportRenderer::drawReport(*pages, APrinter);
}
