#include "frozencolumn.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

FrozenColumn::FrozenColumn(QTableView *view, QHeaderView *header)
    : QObject(view)
    , m_view(view)
    , m_overlay(new QTableView(view))
{
    m_overlay->setObjectName(view->objectName() + QStringLiteral("Frozen"));
    m_overlay->setHorizontalHeader(header);
    m_overlay->horizontalHeader()->setSectionsClickable(false);
    m_overlay->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_overlay->verticalHeader()->hide();
    m_overlay->setFocusPolicy(Qt::NoFocus);
    m_overlay->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_overlay->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_overlay->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_overlay->setFrameShape(QFrame::NoFrame);
    m_overlay->setWordWrap(false);
    m_overlay->hide();

    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->installEventFilter(this);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &FrozenColumn::update);
    connect(view->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &FrozenColumn::update);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, m_overlay->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(m_overlay->verticalScrollBar(), &QScrollBar::valueChanged, view->verticalScrollBar(),
            &QScrollBar::setValue);
    QHeaderView *own = view->horizontalHeader();
    connect(own, &QHeaderView::sectionResized, this, &FrozenColumn::update);
    connect(own, &QHeaderView::sectionMoved, this, &FrozenColumn::update);
    connect(own, &QHeaderView::geometriesChanged, this, &FrozenColumn::update);
}

int FrozenColumn::column() const
{
    const QHeaderView *header = m_view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            return logical;
    }
    return -1;
}

int FrozenColumn::coveredWidth() const
{
    return m_overlay && m_overlay->isVisible() ? m_view->columnWidth(column()) : 0;
}

void FrozenColumn::followModel()
{
    if (m_overlay->model() != m_view->model())
        m_overlay->setModel(m_view->model());
    if (m_view->selectionModel() && m_overlay->selectionModel() != m_view->selectionModel()) {
        QItemSelectionModel *own = m_overlay->selectionModel();
        m_overlay->setSelectionModel(m_view->selectionModel());
        if (own && own->parent() == m_overlay)
            own->deleteLater();
    }
    // The view's delegate draws the cells alike; the overlay never edits, so
    // the delegate's editor signals stay the view's alone.
    if (QAbstractItemDelegate *delegate = m_view->itemDelegate();
        delegate && m_overlay->itemDelegate() != delegate) {
        m_overlay->setItemDelegate(delegate);
        disconnect(delegate, nullptr, m_overlay, nullptr);
    }
    update();
}

void FrozenColumn::keepClearOfOverlay(int logicalColumn)
{
    const int covered = coveredWidth();
    if (covered == 0 || logicalColumn == column())
        return;
    const int left = m_view->columnViewportPosition(logicalColumn);
    if (left < covered) {
        QScrollBar *bar = m_view->horizontalScrollBar();
        bar->setValue(bar->value() - (covered - left));
    }
}

void FrozenColumn::update()
{
    QAbstractItemModel *model = m_view->model();
    const int frozen = column();
    const bool scrolled = m_view->horizontalScrollBar()->value() > 0;
    if (!model || frozen < 0 || model->columnCount() == 0 || !scrolled) {
        m_overlay->hide();
        return;
    }
    for (int logical = 0; logical < model->columnCount(); ++logical)
        m_overlay->setColumnHidden(logical, logical != frozen);
    m_overlay->setColumnWidth(frozen, m_view->columnWidth(frozen));
    m_overlay->horizontalHeader()->setFont(m_view->horizontalHeader()->font());
    m_overlay->verticalHeader()->setDefaultSectionSize(
        m_view->verticalHeader()->defaultSectionSize());
    place();
    m_overlay->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value());
    m_overlay->show();
    m_overlay->raise();
}

void FrozenColumn::place()
{
    const int frame = m_view->frameWidth();
    const int headerHeight = m_view->horizontalHeader()->height();
    m_overlay->horizontalHeader()->setFixedHeight(headerHeight);
    m_overlay->setGeometry(m_view->verticalHeader()->width() + frame, frame,
                           m_view->columnWidth(column()),
                           m_view->viewport()->height() + headerHeight);
}

bool FrozenColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view
        && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange
            || event->type() == QEvent::LayoutRequest))
        update();
    return QObject::eventFilter(watched, event);
}
