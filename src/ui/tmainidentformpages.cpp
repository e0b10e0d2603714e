// The pages of the main window and the selection header above them.
#include "cataloguegrid.h"
#include "cataloguegridmodel.h"
#include "catalogueitemdelegate.h"
#include "datafieldlabel.h"
#include "datamemo.h"
#include "dialogs.h"
#include "tdbmodule.h"
#include "tmainidentform.h"
#include "tresultchart.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QGroupBox *groupWith(const QString &title, QWidget *content)
{
    auto *group = new QGroupBox(title);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->addWidget(content);
    return group;
}

QTableView *resultTable()
{
    auto *view = new QTableView;
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

// A grid over a page's table with its delegate; the grid keeps the delegate.
CatalogueGrid *catalogueGrid(const char *name, CatalogueGridModel *model,
                             std::function<QStringList()> pickList)
{
    auto *grid = new CatalogueGrid;
    grid->setObjectName(QString::fromLatin1(name));
    grid->setGridModel(model, new CatalogueItemDelegate(*model, std::move(pickList), grid));
    return grid;
}

} // namespace

void TMainIdentForm::createCatalogueModels()
{
    m_themeModel = new CatalogueGridModel(m_db.ThemeTable, CatalogueColumns::themes(), this);
    m_mixModel = new CatalogueGridModel(m_db.MixTable, CatalogueColumns::mixes(), this);
    m_compModel = new CatalogueGridModel(m_db.ComponentTable, CatalogueColumns::components(), this);
    m_divideModel = new CatalogueGridModel(m_db.DivideTable, CatalogueColumns::divides(), this);
    m_compModel->setRowColours(true);
    m_divideModel->setRowColours(true);
    // A database failure met while moving or editing in a grid is shown as any
    // other database error.
    for (CatalogueGridModel *model : {m_themeModel, m_mixModel, m_compModel, m_divideModel})
        connect(model, &ResultSetTableModel::errorOccurred, this,
                [this](const QString &message) { m_dialogs.error(message); });
}

TResultChart *TMainIdentForm::ResultChart()
{
    if (!m_chart) {
        m_chart = new TResultChart(m_graphPage);
        m_chart->setObjectName(QStringLiteral("ResultChart"));
        m_graphPage->layout()->addWidget(m_chart);
    }
    return m_chart;
}

QStringList TMainIdentForm::pickList() const
{
    return MethodCompList + MethodGroupList;
}

QWidget *TMainIdentForm::createSelectionHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("SelectionHeader"));
    header->setFixedHeight(40);
    auto *layout = new QGridLayout(header);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(2);
    m_selectedType = new DataFieldLabel(m_db.ThemeTable, QStringLiteral("Name"));
    m_selectedMix = new DataFieldLabel(m_db.MixTable, QStringLiteral("Name"));
    for (DataFieldLabel *label : {m_selectedType, m_selectedMix}) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    layout->addWidget(new QLabel(QStringLiteral("Выбран тип:")), 0, 0);
    layout->addWidget(m_selectedType, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Выбран сорт:")), 1, 0);
    layout->addWidget(m_selectedMix, 1, 1);
    layout->setColumnStretch(1, 1);
    return header;
}

QWidget *TMainIdentForm::createTypePage()
{
    m_themeGrid = catalogueGrid("ThemeDBGrid", m_themeModel, {});
    m_themeGrid->setBoldTitles(true);
    m_themeGrid->setCutAllowed(true);
    m_themeGrid->setColumnsMovable(false);

    auto *strip = new QWidget;
    auto *stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(0, 4, 0, 0);
    auto *caption = new QLabel(QStringLiteral("Выбранная категория"));
    caption->setObjectName(QStringLiteral("SelectedCategoryCaption"));
    caption->setFrameShape(QFrame::StyledPanel);
    caption->setContentsMargins(6, 2, 6, 2);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    m_themeComment = new DataMemo(m_db.ThemeTable, QStringLiteral("Comment"));
    m_themeComment->setObjectName(QStringLiteral("ThemeCommentMemo"));
    stripLayout->addWidget(caption);
    stripLayout->addWidget(groupWith(QStringLiteral("Описание"), m_themeComment));

    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_themeGrid);
    splitter->addWidget(strip);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    return splitter;
}

QWidget *TMainIdentForm::createMixPage()
{
    m_mixGrid = catalogueGrid("MixDBGrid", m_mixModel, {});
    m_mixGrid->setColumnsMovable(false);
    m_mixGrid->setCutAllowed(true);
    m_mixComment = new DataMemo(m_db.MixTable, QStringLiteral("Comment"));
    m_mixComment->setObjectName(QStringLiteral("MixCommentMemo"));

    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_mixGrid);
    splitter->addWidget(groupWith(QStringLiteral("Описание"), m_mixComment));
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    return splitter;
}

QWidget *TMainIdentForm::createResultPages()
{
    // Page 5: the comparison and identification tables on inner pages.
    m_compareGrid = resultTable();
    m_compareGrid->setObjectName(QStringLiteral("InChromCompareGrid"));
    m_identGrid = resultTable();
    m_identGrid->setObjectName(QStringLiteral("InChromIdentGrid"));
    m_inChromPages = new QTabWidget;
    m_inChromPages->addTab(m_compareGrid, QStringLiteral("Сравнение"));
    m_inChromPages->addTab(m_identGrid, QStringLiteral("Идентификация"));
    return m_inChromPages;
}

void TMainIdentForm::createPages()
{
    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("MainPageControl"));
    m_pages->setDocumentMode(false);

    m_compGrid = catalogueGrid("CompGrid", m_compModel, [this] { return pickList(); });
    m_compGrid->setColumnsMovable(true);
    m_divideGrid = catalogueGrid("DivideDBGrid", m_divideModel, {});
    m_divideGrid->setColumnsMovable(true);

    // The chart is made when it is first needed: the graph page is hidden
    // until a chromatogram is open, and a chart is costly to set up at start.
    m_graphPage = new QWidget;
    auto *graphLayout = new QVBoxLayout(m_graphPage);
    graphLayout->setContentsMargins(0, 0, 0, 0);

    m_resultGrid = resultTable();
    m_resultGrid->setObjectName(QStringLiteral("ResultGrid"));

    // Page 7: the conclusion, the sample, the operator and the analysis time.
    auto *ending = new QWidget;
    auto *endingLayout = new QVBoxLayout(ending);
    m_endingMemo = new QPlainTextEdit;
    m_endingMemo->setObjectName(QStringLiteral("EndingMemo"));
    m_probaMemo = new QPlainTextEdit;
    m_probaMemo->setObjectName(QStringLiteral("ProbaMemo"));
    m_operatorEdit = new QLineEdit;
    m_operatorEdit->setObjectName(QStringLiteral("OperatorEdit"));
    m_chromDateTime = new QLabel(QStringLiteral("Дата/Время анализа"));
    m_chromDateTime->setObjectName(QStringLiteral("ChromDateTimeEdit"));
    auto *chromGroup = new QGroupBox(QStringLiteral("О хроматограмме"));
    auto *chromLayout = new QVBoxLayout(chromGroup);
    chromLayout->addWidget(groupWith(QStringLiteral("Проба"), m_probaMemo));
    auto *operatorRow = new QFormLayout;
    operatorRow->addRow(QStringLiteral("Оператор"), m_operatorEdit);
    chromLayout->addLayout(operatorRow);
    chromLayout->addWidget(m_chromDateTime);
    endingLayout->addWidget(m_endingMemo, 1);
    endingLayout->addWidget(chromGroup);

    m_pages->addTab(createTypePage(), QStringLiteral("Типы"));
    m_pages->addTab(createMixPage(), QStringLiteral("Сорта"));
    m_pages->addTab(m_compGrid, QStringLiteral("Компоненты"));
    m_pages->addTab(m_divideGrid, QStringLiteral("Соотношения"));
    m_pages->addTab(m_graphPage, QStringLiteral("График"));
    m_pages->addTab(createResultPages(), QStringLiteral("В хроматограмме"));
    m_pages->addTab(m_resultGrid, QStringLiteral("Результат"));
    m_pages->addTab(ending, QStringLiteral("Заключение"));

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 0, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(createSelectionHeader());
    layout->addWidget(m_pages, 1);
    setCentralWidget(central);

    // A page the user chooses runs the page change; a page that program code
    // shows (ShowPage) keeps the navigator and the commands as they are.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (!m_showingPage)
            MainPageControlChange(page);
    });

    for (CatalogueGrid *grid : {m_themeGrid, m_mixGrid, m_compGrid, m_divideGrid}) {
        connect(grid, &CatalogueGrid::enterPressed, this, &TMainIdentForm::ThemeDBGridKeyPress);
        connect(grid, &CatalogueGrid::exited, this, &TMainIdentForm::GridExit);
        connect(grid, &CatalogueGrid::findRequested, this, [this, grid] {
            const std::optional<QString> text =
                m_dialogs.input(QStringLiteral("Поиск"), QStringLiteral("Найти:"), m_findText);
            if (!text || text->isEmpty())
                return;
            m_findText = *text;
            if (!grid->findNext(m_findText))
                m_dialogs.information(QStringLiteral("Не найдено: ") + m_findText);
        });
    }
}
