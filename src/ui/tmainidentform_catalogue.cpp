// The window's side of the catalogue commands: the controller that runs them
// (CatalogueController), wired to the menu and tool bar and given the window's
// two dialogs; and the About box, which reads the catalogue through it.
#include "tmainidentform.h"

#include "cataloguecolumns.h"
#include "cataloguecontroller.h"
#include "cataloguegrid.h"
#include "cataloguegridmodel.h"
#include "mainactions.h"
#include "tcompdivideform.h"
#include "tdbmodule.h"
#include "tfabout.h"
#include "tthemelistform.h"

#include <QTabWidget>

void TMainIdentForm::createCatalogueCommands()
{
    m_catalogue->setRatioDialog([this] {
        TCompDivideForm CompDivideForm(*m_catalogue, this);
        CompDivideForm.exec();
    });
    m_catalogue->setNameSyncDialog([this] {
        TThemeListForm ThemeListForm(*m_catalogue, this);
        ThemeListForm.exec();
    });
    connect(m_catalogue, &CatalogueController::pageWanted, this, &TMainIdentForm::ShowPage);
    for (CatalogueGrid *grid : {m_themeGrid, m_mixGrid, m_compGrid, m_divideGrid})
        connect(grid, &CatalogueGrid::typingRefused, this,
                [this, grid](const QModelIndex &index) { SayWhyCellIsProtected(*grid, index); });

    MainActions &a = *m_actions;
    CatalogueController &c = *m_catalogue;
    a.wire(a.AddRecordAction, [this, &c] { c.addRecord(m_pages->currentIndex()); });
    a.wire(a.DeleteRecordAction, [this, &c] { c.deleteRecord(m_pages->currentIndex()); });
    a.wire(a.DoubleAction, [&c] { c.duplicateType(); });
    a.wire(a.DeleteAllCompsAction, [&c] { c.deleteAllComponents(); });
    a.wire(a.AddFromMethodAction, [this, &c] { c.addFromMethod(MethodCompList, MethodGroupList); });
    a.wire(a.SynchroAction, [&c] { c.synchroniseNames(); });
    a.wire(a.ImportAction, [&c] { c.importType(); });
    a.wire(a.ExportAction, [&c] { c.exportType(); });
    a.wire(a.AboutAction, [this] { N29Click(); });

    // Undo and Redo name the step they take; from a grid, Ctrl+Z and Ctrl+Y
    // reach them (a cell being typed in keeps them for its own text).
    a.wire(a.UndoAction, [&c] { c.undo(); });
    a.wire(a.RedoAction, [&c] { c.redo(); });
    const auto showSteps = [&a, &c] {
        a.setUndoSteps(c.undoSteps().undoName(), c.undoSteps().redoName());
    };
    connect(&c.undoSteps(), &CatalogueUndo::changed, this, showSteps);
    showSteps();
}

CatalogueController &TMainIdentForm::CatalogueCommands() const
{
    return *m_catalogue;
}

void TMainIdentForm::SayWhyCellIsProtected(const CatalogueGrid &grid, const QModelIndex &index)
{
    const GridColumn *column =
        grid.gridModel() ? grid.gridModel()->gridColumn(index.column()) : nullptr;
    if (m_db.IsReadOnly())
        SetStatusText(QStringLiteral("Каталог открыт только для чтения: изменения не сохраняются"));
    else if (column && column->editing == GridColumn::Editing::UserType && CurrentTypeIsStandard())
        SetStatusText(QStringLiteral("Стандартный тип изменять нельзя: сделайте копию командой "
                                     "«Дублировать тип»"));
    else if (column)
        SetStatusText(QStringLiteral("Столбец «%1» не редактируется")
                          .arg(column->title.section(QLatin1Char('|'), -1)));
}

bool TMainIdentForm::CurrentTypeIsStandard() const
{
    return m_themeModel->isColumnReadOnly(m_themeModel->columnOf(CatalogueColumns::Name));
}

void TMainIdentForm::N29Click()
{
    TFAbout FAbout(this);
    FAbout.ShowCatalogue(*m_catalogue);
    FAbout.exec();
}
