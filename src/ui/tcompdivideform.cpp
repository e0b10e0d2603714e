#include "tcompdivideform.h"

#include "cataloguecontroller.h"
#include "centredcheckdelegate.h"
#include "windowgeometry.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The name the ratios grid shows (the component's own name) comes first; the
// name in the standard and the group flag follow.
enum Column { NameColumn, GostNameColumn, IsGroupColumn, ColumnCount };

QGroupBox *groupWith(const QString &title, QWidget *grid)
{
    auto *group = new QGroupBox(title);
    // The grid keeps its own font when the title turns bold.
    QFont text = group->font();
    text.setBold(false); // set, not inherited
    grid->setFont(text);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(grid);
    return group;
}

} // namespace

TCompDivideForm::TCompDivideForm(CatalogueController &controller, QWidget *parent)
    : QDialog(parent)
    , m_controller(controller)
    , m_ends(controller.ratioEnds())
    , m_dividend(makeGrid())
    , m_divisor(makeGrid())
    , m_create(new QPushButton(QStringLiteral("Создать")))
    , m_exit(new QPushButton(QStringLiteral("Выход")))
{
    setWindowTitle(QStringLiteral("Создать соотношение концентраций"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(QSize(857, 485).boundedTo(WindowGeometry::available(this)));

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

    updateCreate();
    for (QTableWidget *grid : {m_dividend, m_divisor})
        connect(grid, &QTableWidget::currentCellChanged, this, &TCompDivideForm::updateCreate);
    connect(qApp, &QApplication::focusChanged, this, &TCompDivideForm::markFocusedGrid);
    markFocusedGrid();
    m_create->setDefault(true);
    connect(m_create, &QPushButton::clicked, this, &TCompDivideForm::Button1Click);
    connect(m_exit, &QPushButton::clicked, this, &TCompDivideForm::Button2Click);
}

QTableWidget *TCompDivideForm::makeGrid()
{
    const int rows = int(m_ends.size());
    auto *grid = new QTableWidget(rows, ColumnCount);
    grid->setHorizontalHeaderLabels({QStringLiteral("Наименование"),
                                     QStringLiteral("Наименование(в стандарте)"),
                                     QStringLiteral("Группа")});
    QFont titleFont = grid->horizontalHeader()->font();
    titleFont.setBold(true);
    grid->horizontalHeader()->setFont(titleFont);
    // The bold titles show whole: a column is at least its title's width.
    const QFontMetrics titles(titleFont);
    const auto width = [grid, &titles](int column, int designed) {
        const QString title = grid->horizontalHeaderItem(column)->text();
        grid->setColumnWidth(column, std::max(designed, titles.horizontalAdvance(title)
                                                            + 4 * titles.averageCharWidth()));
    };
    width(NameColumn, 150);
    width(GostNameColumn, 180);
    width(IsGroupColumn, 46);
    // The name takes what the other two leave: all three show without a
    // scroll bar in the dialog's half.
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setItemDelegateForColumn(IsGroupColumn, new CentredCheckDelegate(grid));
    // Without the focus the chosen row is grey, so the two grids tell which
    // one the arrow keys move.
    QPalette colours = grid->palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0xD0, 0xD0, 0xD0));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    grid->setPalette(colours);

    for (int row = 0; row < rows; ++row) {
        const StoredComponent &end = m_ends.at(row);
        for (const auto &[column, text] :
             {std::pair{NameColumn, end.name}, std::pair{GostNameColumn, end.gostName}}) {
            auto *name = new QTableWidgetItem(text);
            name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grid->setItem(row, column, name);
        }
        auto *group = new QTableWidgetItem;
        group->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        group->setCheckState(end.isGroup ? Qt::Checked : Qt::Unchecked);
        grid->setItem(row, IsGroupColumn, group);
    }
    if (rows > 0)
        grid->setCurrentCell(0, NameColumn);
    return grid;
}

void TCompDivideForm::markFocusedGrid()
{
    // The grid with the focus has its title in bold and its chosen row in the
    // selection's colour; the other shows its chosen row in grey.
    for (QTableWidget *grid : {m_dividend, m_divisor}) {
        auto *group = qobject_cast<QGroupBox *>(grid->parentWidget());
        if (!group)
            continue;
        QFont title = group->font();
        title.setBold(grid->hasFocus());
        group->setFont(title);
    }
}

void TCompDivideForm::updateCreate()
{
    // A ratio needs two different ends: with a grade that has no components
    // there is nothing to choose, and a component over itself is always 1.
    const int dividend = m_dividend->currentRow();
    const int divisor = m_divisor->currentRow();
    const bool both = dividend >= 0 && divisor >= 0;
    m_create->setEnabled(both && m_ends.at(dividend).key != m_ends.at(divisor).key);
}

void TCompDivideForm::Button1Click()
{
    // Without a chosen end the key is 0, which the catalogue refuses with a
    // message through the controller.
    const auto chosen = [this](const QTableWidget *grid) {
        const int row = grid->currentRow();
        return row >= 0 && row < m_ends.size() ? m_ends.at(row).key : 0;
    };
    m_controller.addRatio(chosen(m_dividend), chosen(m_divisor));
}

void TCompDivideForm::Button2Click()
{
    accept();
}
