// The pages of the main window and the selection header above them.
#include "cataloguecolumns.h"
#include "cataloguegrid.h"
#include "cataloguegridmodel.h"
#include "catalogueitemdelegate.h"
#include "datafieldlabel.h"
#include "datamemo.h"
#include "dialogs.h"
#include "nearestgradespanel.h"
#include "solidframe.h"
#include "tdbmodule.h"
#include "tmainidentform.h"

#include "identificationcontroller.h"
#include "stalebanner.h"
#include "tresultchart.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A titled group inside parent; its content goes into the group's layout.
QGroupBox *titledGroup(const QString &title, QWidget *parent)
{
    auto *group = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(6, 4, 6, 6);
    return group;
}

template <typename Content> Content *inGroup(QGroupBox *group, Content *content)
{
    group->layout()->addWidget(content);
    return content;
}

QTableView *resultTable(QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows as high as the catalogue grids' rows.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

// A grid over a page's table with its delegate; the grid keeps the delegate.
CatalogueGrid *catalogueGrid(Dialogs &dialogs, const char *name, CatalogueGridModel *model,
                             std::function<QStringList()> pickList, QWidget *parent)
{
    auto *grid = new CatalogueGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    auto *delegate = new CatalogueItemDelegate(*model, std::move(pickList), grid);
    grid->setGridModel(model, delegate);
    QObject::connect(delegate, &CatalogueItemDelegate::refused, grid,
                     [&dialogs](const QString &message) { dialogs.warning(message); });
    return grid;
}

} // namespace

void TMainIdentForm::createCatalogueModels()
{
    m_themeModel =
        new CatalogueGridModel(m_db, TDBModule::Page::Types, CatalogueGridColumns::themes(), this);
    m_mixModel =
        new CatalogueGridModel(m_db, TDBModule::Page::Grades, CatalogueGridColumns::mixes(), this);
    m_compModel = new CatalogueGridModel(m_db, TDBModule::Page::Components,
                                         CatalogueGridColumns::components(), this);
    m_divideModel = new CatalogueGridModel(m_db, TDBModule::Page::Ratios,
                                           CatalogueGridColumns::divides(), this);
    m_compModel->setRowColours(true);
    m_divideModel->setRowColours(true);
    // A database failure met while moving or editing in a grid is shown as any
    // other database error.
    for (CatalogueGridModel *model : {m_themeModel, m_mixModel, m_compModel, m_divideModel})
        connect(model, &ResultSetTableModel::errorOccurred, this,
                [this](const QString &message, const QString &detail) {
                    m_dialogs.error(message, detail);
                });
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

QWidget *TMainIdentForm::createSelectionHeader(QWidget *parent)
{
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("SelectionHeader"));
    header->setFixedHeight(40);
    auto *layout = new QGridLayout(header);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(2);
    m_selectedType = new DataFieldLabel(m_db.ThemeTable(), CatalogueColumns::Name, header);
    m_selectedMix = new DataFieldLabel(m_db.MixTable(), CatalogueColumns::Name, header);
    for (DataFieldLabel *label : {m_selectedType, m_selectedMix}) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    layout->addWidget(new QLabel(QStringLiteral("Выбран тип:"), header), 0, 0);
    layout->addWidget(m_selectedType, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Выбран сорт:"), header), 1, 0);
    layout->addWidget(m_selectedMix, 1, 1);
    layout->setColumnStretch(1, 1);
    return header;
}

QWidget *TMainIdentForm::createTypePage(QWidget *parent)
{
    auto *splitter = new QSplitter(Qt::Vertical, parent);
    splitter->setChildrenCollapsible(false);
    m_themeGrid = catalogueGrid(m_dialogs, "ThemeDBGrid", m_themeModel, {}, splitter);
    m_themeGrid->setBoldTitles(true);
    m_themeGrid->setCutAllowed(true);
    m_themeGrid->setColumnsMovable(false);

    auto *strip = new QWidget(splitter);
    auto *stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(0, 4, 0, 0);
    auto *caption = new QLabel(QStringLiteral("Выбранная категория"), strip);
    caption->setObjectName(QStringLiteral("SelectedCategoryCaption"));
    caption->setFrameShape(QFrame::StyledPanel);
    caption->setContentsMargins(6, 2, 6, 2);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    QGroupBox *description = titledGroup(QStringLiteral("Описание"), strip);
    m_themeComment = inGroup(description, new DataMemo(m_db, TDBModule::Page::Types,
                                                       CatalogueColumns::Comment, description));
    m_themeComment->setObjectName(QStringLiteral("ThemeCommentMemo"));
    stripLayout->addWidget(caption);
    stripLayout->addWidget(description);

    splitter->addWidget(m_themeGrid);
    splitter->addWidget(strip);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    return splitter;
}

QWidget *TMainIdentForm::createMixPage(QWidget *parent)
{
    auto *splitter = new QSplitter(Qt::Vertical, parent);
    splitter->setChildrenCollapsible(false);
    m_mixGrid = catalogueGrid(m_dialogs, "MixDBGrid", m_mixModel, {}, splitter);
    m_mixGrid->setColumnsMovable(false);
    m_mixGrid->setCutAllowed(true);
    QGroupBox *description = titledGroup(QStringLiteral("Описание"), splitter);
    m_mixComment = inGroup(description, new DataMemo(m_db, TDBModule::Page::Grades,
                                                     CatalogueColumns::Comment, description));
    m_mixComment->setObjectName(QStringLiteral("MixCommentMemo"));

    splitter->addWidget(m_mixGrid);
    splitter->addWidget(description);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    return splitter;
}

QWidget *TMainIdentForm::createResultPages(QWidget *parent)
{
    // Page 5: the comparison and identification tables on inner pages, under
    // the note that the result no longer holds (when it does not).
    auto *page = new QWidget(parent);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(2);
    pageLayout->addWidget(new StaleBanner(m_identification->session(), page));
    m_inChromPages = new QTabWidget(page);
    pageLayout->addWidget(m_inChromPages, 1);
    // The comparison names the grade it shows above its table, so it is not
    // read as the comparison of the grade marked on the result page.
    auto *compare = new QWidget(m_inChromPages);
    auto *compareLayout = new QVBoxLayout(compare);
    compareLayout->setContentsMargins(0, 0, 0, 0);
    compareLayout->setSpacing(2);
    m_compareGradeLabel = new QLabel(compare);
    m_compareGradeLabel->setObjectName(QStringLiteral("CompareGradeLabel"));
    m_compareGradeLabel->setContentsMargins(4, 2, 4, 0);
    QFont bold = m_compareGradeLabel->font();
    bold.setBold(true);
    m_compareGradeLabel->setFont(bold);
    compareLayout->addWidget(m_compareGradeLabel);
    m_compareGrid = resultTable(compare);
    m_compareGrid->setObjectName(QStringLiteral("InChromCompareGrid"));
    compareLayout->addWidget(m_compareGrid, 1);
    m_identGrid = resultTable(m_inChromPages);
    m_identGrid->setObjectName(QStringLiteral("InChromIdentGrid"));
    m_inChromPages->addTab(compare, QStringLiteral("Сравнение"));
    m_inChromPages->addTab(m_identGrid, QStringLiteral("Идентификация"));
    return page;
}

QWidget *TMainIdentForm::createEndingPage(QWidget *parent)
{
    // Page 7: the conclusion, the sample, the operator and the analysis time.
    // Its three text fields need more height than the catalogue pages: on a
    // small screen (or at a large scale factor) the page scrolls instead of
    // making the whole window taller than the screen.
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("EndingScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *ending = new QWidget(scroll->viewport());
    auto *endingLayout = new QVBoxLayout(ending);
    auto *endingLabel = new QLabel(QStringLiteral("&Заключение"), ending);
    m_endingMemo = new QPlainTextEdit(ending);
    m_endingMemo->setObjectName(QStringLiteral("EndingMemo"));
    useSolidFrame(m_endingMemo);
    endingLabel->setBuddy(m_endingMemo);
    auto *chromGroup = new QGroupBox(QStringLiteral("О хроматограмме"), ending);
    auto *chromLayout = new QVBoxLayout(chromGroup);
    QGroupBox *proba = titledGroup(QStringLiteral("Проба"), chromGroup);
    m_probaMemo = inGroup(proba, new QPlainTextEdit(proba));
    m_probaMemo->setObjectName(QStringLiteral("ProbaMemo"));
    useSolidFrame(m_probaMemo);
    m_operatorEdit = new QLineEdit(chromGroup);
    m_operatorEdit->setObjectName(QStringLiteral("OperatorEdit"));
    m_chromDateTime = new QLabel(QStringLiteral("Дата/Время анализа"), chromGroup);
    m_chromDateTime->setObjectName(QStringLiteral("ChromDateTimeEdit"));
    chromLayout->addWidget(proba);
    auto *operatorRow = new QFormLayout;
    operatorRow->addRow(QStringLiteral("Оператор"), m_operatorEdit);
    chromLayout->addLayout(operatorRow);
    chromLayout->addWidget(m_chromDateTime);
    endingLayout->addWidget(endingLabel);
    endingLayout->addWidget(m_endingMemo, 1);
    endingLayout->addWidget(chromGroup);
    scroll->setWidget(ending);
    return scroll;
}

void TMainIdentForm::createPages()
{
    // Built from the window down: each widget is made inside its final parent
    // and takes the window's font once, instead of again (with its grids laid
    // out again) each time it would move into a container.
    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 0, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(createSelectionHeader(central));

    m_pages = new QTabWidget(central);
    m_pages->setObjectName(QStringLiteral("MainPageControl"));
    m_pages->setDocumentMode(false);
    layout->addWidget(m_pages, 1);

    m_pages->addTab(createTypePage(m_pages), QStringLiteral("Типы"));
    m_pages->addTab(createMixPage(m_pages), QStringLiteral("Сорта"));
    m_compGrid = catalogueGrid(
        m_dialogs, "CompGrid", m_compModel, [this] { return pickList(); }, m_pages);
    m_compGrid->setColumnsMovable(true);
    m_pages->addTab(m_compGrid, QStringLiteral("Компоненты"));
    m_divideGrid = catalogueGrid(m_dialogs, "DivideDBGrid", m_divideModel, {}, m_pages);
    m_divideGrid->setColumnsMovable(true);
    m_pages->addTab(m_divideGrid, QStringLiteral("Соотношения"));

    // The chart is made when it is first needed: the graph page is hidden
    // until a chromatogram is open, and a chart is costly to set up at start.
    m_graphPage = new QWidget(m_pages);
    auto *graphLayout = new QVBoxLayout(m_graphPage);
    graphLayout->setContentsMargins(0, 0, 0, 0);
    m_pages->addTab(m_graphPage, QStringLiteral("График"));
    m_pages->addTab(createResultPages(m_pages), QStringLiteral("В хроматограмме"));
    // The matching grades; when there are none, the nearest grades below.
    auto *resultPage = new QWidget(m_pages);
    auto *resultLayout = new QVBoxLayout(resultPage);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->setSpacing(2);
    resultLayout->addWidget(new StaleBanner(m_identification->session(), resultPage));
    m_resultGrid = resultTable(resultPage);
    m_resultGrid->setObjectName(QStringLiteral("ResultGrid"));
    m_nearestGrades = new NearestGradesPanel(resultPage);
    resultLayout->addWidget(m_resultGrid, 1);
    resultLayout->addWidget(m_nearestGrades, 3);
    m_pages->addTab(resultPage, QStringLiteral("Результат"));
    m_pages->addTab(createEndingPage(m_pages), QStringLiteral("Заключение"));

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
