#include "tcompdivideform.h"

#include "catalogueerror.h"
#include "centredcheckdelegate.h"
#include "dialogs.h"
#include "tdbmodule.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column { GostNameColumn, IsGroupColumn, ColumnCount };

QGroupBox *groupWith(const QString &title, QWidget *grid)
{
    auto *group = new QGroupBox(title);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(grid);
    return group;
}

} // namespace

TCompDivideForm::TCompDivideForm(TDBModule &ADBModule, QWidget *parent)
    : QDialog(parent)
    , m_db(ADBModule)
    , m_dividend(makeGrid(ADBModule.CompListQuery1))
    , m_divisor(makeGrid(ADBModule.CompListQuery2))
    , m_create(new QPushButton(QStringLiteral("Создать")))
    , m_exit(new QPushButton(QStringLiteral("Выход")))
{
    setWindowTitle(QStringLiteral("Создать соотношение концентраций"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(857, 485);

    auto *groups = new QHBoxLayout;
    groups->addWidget(groupWith(QStringLiteral("Делимое"), m_dividend));
    groups->addWidget(groupWith(QStringLiteral("Делитель"), m_divisor));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_create);
    buttons->addWidget(m_exit);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups, 1);
    layout->addLayout(buttons);

    // A ratio needs both ends: with a grade that has no components there is
    // nothing to choose.
    m_create->setEnabled(m_dividend->rowCount() > 0 && m_divisor->rowCount() > 0);
    m_create->setDefault(true);
    connect(m_create, &QPushButton::clicked, this, &TCompDivideForm::Button1Click);
    connect(m_exit, &QPushButton::clicked, this, &TCompDivideForm::Button2Click);
}

QTableWidget *TCompDivideForm::makeGrid(TResultSet &AList)
{
    const int rows = AList.isActive() ? AList.recordCount() : 0;
    auto *grid = new QTableWidget(rows, ColumnCount);
    grid->setHorizontalHeaderLabels(
        {QStringLiteral("Наименование(в стандарте)"), QStringLiteral("Группа")});
    QFont titleFont = grid->horizontalHeader()->font();
    titleFont.setBold(true);
    grid->horizontalHeader()->setFont(titleFont);
    grid->setColumnWidth(GostNameColumn, 262);
    grid->setColumnWidth(IsGroupColumn, 46);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setItemDelegateForColumn(IsGroupColumn, new CentredCheckDelegate(grid));

    for (int row = 0; row < rows; ++row) {
        auto *name =
            new QTableWidgetItem(AList.valueAt(row, QStringLiteral("GostName")).toString());
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(row, GostNameColumn, name);
        auto *group = new QTableWidgetItem;
        group->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        group->setCheckState(
            AList.valueAt(row, QStringLiteral("IsGroup")).toBool() ? Qt::Checked : Qt::Unchecked);
        grid->setItem(row, IsGroupColumn, group);
    }
    if (rows > 0)
        grid->setCurrentCell(std::max(AList.currentRow(), 0), GostNameColumn);

    // The chosen row is the list's current row, which the new ratio takes.
    connect(grid, &QTableWidget::currentCellChanged, this, [&AList](int row) {
        if (row >= 0)
            AList.setRecNo(row + 1);
    });
    return grid;
}

void TCompDivideForm::Button1Click()
{
    try {
        m_db.InsertEmptyDivide();
    } catch (const CatalogueError &error) {
        m_db.dialogs().error(error.message());
    }
}

void TCompDivideForm::Button2Click()
{
    accept();
}
