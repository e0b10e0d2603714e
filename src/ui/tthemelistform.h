#pragma once

#include <QDialog>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class CatalogueController;

// "Синхронизация наименований": the types the catalogue controller offers
// (nameSyncTypes) with their "Вкл." boxes; ticking a box chooses the type at
// once. "Синхронизация" answers "replace" and closes; "Отмена", Escape and the
// title bar's close button answer "do not replace" and close.
//
// Usage: the controller's synchroniseNames opens it (the window's name
// synchronisation dialog) and acts on the answer.
class TThemeListForm : public QDialog
{
    Q_OBJECT

public:
    explicit TThemeListForm(CatalogueController &catalogue, QWidget *parent = nullptr);

    QTableWidget *ThemeGrid() const { return m_grid; }
    QPushButton *SynchroButton() const { return m_synchro; }
    QPushButton *CancelButton() const { return m_cancel; }

public slots:
    void Button1Click(); // "Синхронизация"
    void Button2Click(); // "Отмена"
    void reject() override;

private:
    void fillGrid();
    void gridItemChanged(QTableWidgetItem *item);

    CatalogueController &m_catalogue;
    QTableWidget *m_grid;
    QPushButton *m_synchro;
    QPushButton *m_cancel;
};
