/*
 * Builds the table models for the three identification grids and fits the views that show them.
 * Each model factory gives a MemoryTableModel the caller's table and one entry per column: a
 * title, an optional format and a function that reads that column from a row. The compare and
 * result models also get a callback that picks row colours as rows are drawn. The setup functions
 * give the views their widths, header and delegates; the widths are tied to the header's section
 * count, so they return each time a model is set again.
 */
#include "identificationgrids.h"

#include "centredcheckdelegate.h"

#include "bgrcolor.h"
#include "twolineheader.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

#include <vector>

namespace {

using Kind = CellFormat::Kind;

const QColor Green = bgrColor(0x008000);
const QColor Grey = bgrColor(0x808080);
const QColor Red = bgrColor(0x0000FF);

QString sign(bool flag)
{
    return flag ? QStringLiteral("+") : QStringLiteral("-");
}

// The verdict columns: "+" or "-", centred, bold, 13 pixels high.
class SignDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Runs after the base class has filled the option from the index, so the bold, the pixel size
    // and the centring override whatever the model or the view's font would give.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->font.setBold(true);
        option->font.setPixelSize(13);
        option->displayAlignment = Qt::AlignCenter;
    }
};

// One column's wanted width; fixed also sets the header section to QHeaderView::Fixed, so the user
// cannot drag that column wider or narrower.
struct Width {
    int column;
    int width;
    bool fixed;
};

// The header forgets its sections' widths whenever the grid gets a model again
// (the grids are detached during an identification run): the widths are given
// again each time the columns come back.
void keepWidths(QTableView *grid, std::vector<Width> widths)
{
    // The lambda holds its own copy of the widths, so it can still run from the signal after
    // keepWidths has returned.
    auto apply = [grid, widths] {
        QHeaderView *header = grid->horizontalHeader();
        for (const Width &w : widths) {
            if (w.column >= header->count())
                continue;
            grid->setColumnWidth(w.column, w.width);
            if (w.fixed)
                header->setSectionResizeMode(w.column, QHeaderView::Fixed);
        }
    };
    // With the grid as context, the connection ends when the grid is destroyed. A count of 0, when
    // the model goes, is ignored, and the widths return with the columns: for example, when the
    // compare grid's 6 sections come back, all six widths are set again.
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionCountChanged, grid,
                     [apply](int, int count) {
                         if (count > 0)
                             apply();
                     });
    apply();
}

} // namespace

namespace IdentificationGrids {

// With CompYes false the row is grey whatever CompInConc says; with CompYes true, CompInConc alone
// decides between green and red.
QColor CompareRowColour(const InDBRow &ARow)
{
    QColor colour = Qt::black;
    if (ARow.CompYes && ARow.CompInConc)
        colour = Green;
    if (!ARow.CompYes)
        colour = Grey;
    if (ARow.CompYes && !ARow.CompInConc)
        colour = Red;
    return colour;
}

QColor ResultRowColour(int AIndex, int AMinAssRecNo)
{
    // Compares the 0-based index with the 1-based record number: with AMinAssRecNo 3 the row at
    // index 2 is green. With 0 or less, every row gets the invalid QColor.
    return AMinAssRecNo > 0 && AIndex + 1 == AMinAssRecNo ? Green : QColor();
}

MemoryTableModel<InDBRow> *CompareModel(InDBTable &AInDB, QObject *AParent)
{
    auto *model = new MemoryTableModel<InDBRow>(
        AInDB,
        {
            {{QStringLiteral("Компонент/Соотношение")},
             [](const InDBRow &r) { return QVariant(r.Name); }},
            {{QStringLiteral("Концентрация|Измерено"), Kind::Fixed, 6},
             [](const InDBRow &r) { return QVariant(r.Conc); }},
            {{QStringLiteral("Концентрация|Минимум"), Kind::Fixed, 6},
             [](const InDBRow &r) { return QVariant(r.Min); }},
            {{QStringLiteral("Концентрация|Максимум"), Kind::Fixed, 6},
             [](const InDBRow &r) { return QVariant(r.Max); }},
            {{QStringLiteral("Совпадение|Наличие")},
             [](const InDBRow &r) { return QVariant(sign(r.CompYes)); }},
            {{QStringLiteral("Совпадение|Концентрация")},
             [](const InDBRow &r) { return QVariant(sign(r.CompInConc)); }},
        },
        AParent);
    // The callback keeps a reference to AInDB, so the table must outlive the model. A row outside
    // the table's current count gets empty colours instead of a read past its end; a row inside
    // gets its row colour in the second slot, with the first left as an invalid QColor.
    model->setCellColours([&AInDB](int row, int) {
        if (row < 0 || row >= AInDB.count())
            return CellColours{};
        return CellColours{QColor(), CompareRowColour(AInDB.at(row))};
    });
    return model;
}

MemoryTableModel<InMixRow> *IdentModel(InMixTable &AInMix, QObject *AParent)
{
    return new MemoryTableModel<InMixRow>(
        AInMix,
        {
            {{QStringLiteral("№"), Kind::Integer},
             [](const InMixRow &r) { return QVariant(r.Number); }},
            {{QStringLiteral("Компонент")}, [](const InMixRow &r) { return QVariant(r.Name); }},
            {{QStringLiteral("Концентрация"), Kind::Fixed, 6},
             [](const InMixRow &r) { return QVariant(r.Conc); }},
            {{QStringLiteral("Группа"), Kind::CheckBox},
             [](const InMixRow &r) { return QVariant(r.Group); }},
        },
        AParent);
}

MemoryTableModel<ResultRow> *ResultModel(ResultMemoryTable &AResults,
                                         std::function<int()> AMinAssRecNo, QObject *AParent)
{
    // "№" is the number of the row as shown, counted from 1.
    auto *model = new MemoryTableModel<ResultRow>(
        AResults,
        {
            {{QStringLiteral("№"), Kind::RowNumber}, {}},
            {{QStringLiteral("№ сорта"), Kind::Integer},
             [](const ResultRow &r) { return QVariant(r.MixNumberDisplay); }},
            {{QStringLiteral("Наименование сорта")},
             [](const ResultRow &r) { return QVariant(r.MixName); }},
            {{QStringLiteral("СКО"), Kind::Fixed, 7},
             [](const ResultRow &r) { return QVariant(r.ASS); }},
        },
        AParent);
    // The closest grade is green and bold: the bold stays when its row is
    // selected and the selection's colours hide the green.
    model->setCellColours([minAss = std::move(AMinAssRecNo)](int row, int) {
        // The closest grade's record number is asked for on every draw, so a new result is
        // coloured without rebuilding the model. An empty AMinAssRecNo counts as 0, which colours
        // no row.
        const QColor colour = ResultRowColour(row, minAss ? minAss() : 0);
        // The third value is true exactly when the row has a colour, which is what makes the
        // closest grade's row bold.
        return CellColours{QColor(), colour, colour.isValid()};
    });
    return model;
}

void SetupCompareGrid(QTableView *AGrid)
{
    // The header is replaced before keepWidths runs, because keepWidths connects to the header the
    // grid has at that moment; a header set afterwards would not get its widths back.
    AGrid->setHorizontalHeader(new TwoLineHeader(AGrid));
    AGrid->horizontalHeader()->setStretchLastSection(true);
    keepWidths(AGrid, {{0, 311, false},
                       {1, 100, true},
                       {2, 100, true},
                       {3, 100, true},
                       {4, 81, true},
                       {5, 97, true}});
    auto *signs = new SignDelegate(AGrid);
    AGrid->setItemDelegateForColumn(4, signs);
    AGrid->setItemDelegateForColumn(5, signs);
}

void SetupIdentGrid(QTableView *AGrid)
{
    keepWidths(AGrid, {{0, 42, false}, {1, 311, false}, {2, 100, false}, {3, 47, false}});
    // The group flag as a centred box, as the catalogue grids show theirs.
    AGrid->setItemDelegateForColumn(3, new CentredCheckDelegate(AGrid));
}

void SetupResultGrid(QTableView *AGrid)
{
    // Only the first three of the four result columns get a width; the fourth keeps the header's
    // default.
    keepWidths(AGrid, {{0, 33, false}, {1, 61, false}, {2, 446, false}});
}

} // namespace IdentificationGrids
