#include "tthemelistform.h"

#include "cataloguecontroller.h"
#include "centredcheckdelegate.h"
#include "windowgeometry.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column { NameColumn, EnabledColumn, ColumnCount };

} // namespace

TThemeListForm::TThemeListForm(CatalogueController &catalogue, QWidget *parent)
    : QDialog(parent)
    , m_catalogue(catalogue)
    , m_grid(new QTableWidget(0, ColumnCount))
    , m_synchro(new QPushButton(QStringLiteral("Синхронизация")))
    , m_cancel(new QPushButton(QStringLiteral("Отмена")))
{
    setWindowTitle(QStringLiteral("Синхронизация наименований"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(QSize(569, 453).boundedTo(WindowGeometry::available(this)));

    m_grid->setHorizontalHeaderLabels({QStringLiteral("Наименование"), QStringLiteral("Вкл.")});
    m_grid->setColumnWidth(NameColumn, 300);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Interactive);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setItemDelegateForColumn(EnabledColumn, new CentredCheckDelegate(m_grid));
    fillGrid();
    connect(m_grid, &QTableWidget::itemChanged, this, &TThemeListForm::gridItemChanged);

    auto *group = new QGroupBox(QStringLiteral("Синхронизируемые типы"));
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_grid);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_synchro);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);

    m_synchro->setDefault(true);
    connect(m_synchro, &QPushButton::clicked, this, &TThemeListForm::Button1Click);
    connect(m_cancel, &QPushButton::clicked, this, &TThemeListForm::Button2Click);
}

void TThemeListForm::fillGrid()
{
    const QSignalBlocker blocker(m_grid);
    m_grid->setRowCount(int(m_catalogue.nameSyncTypes().size()));
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const ThemeMemoryRow &theme = m_catalogue.nameSyncTypes()[std::size_t(row)];
        auto *name = new QTableWidgetItem(theme.Name);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_grid->setItem(row, NameColumn, name);
        auto *enabled = new QTableWidgetItem;
        enabled->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        enabled->setCheckState(theme.Enabled ? Qt::Checked : Qt::Unchecked);
        m_grid->setItem(row, EnabledColumn, enabled);
    }
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(0, NameColumn);
}

void TThemeListForm::gridItemChanged(QTableWidgetItem *item)
{
    if (item->column() != EnabledColumn || item->row() < 0
        || item->row() >= int(m_catalogue.nameSyncTypes().size()))
        return;
    m_catalogue.chooseNameSyncType(std::size_t(item->row()), item->checkState() == Qt::Checked);
}

void TThemeListForm::Button1Click()
{
    m_catalogue.answerNameSync(true);
    accept();
}

void TThemeListForm::Button2Click()
{
    reject();
}

void TThemeListForm::reject()
{
    m_catalogue.answerNameSync(false);
    QDialog::reject();
}
