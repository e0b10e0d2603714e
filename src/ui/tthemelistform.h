#pragma once

#include <QDialog>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class TDBModule;

// "Синхронизация наименований": the types of ThemeMemoryList of the database
// module with their "Вкл." boxes; ticking a box chooses the type at once in the
// list. "Синхронизация" sets the module's ReplaceMode and closes; "Отмена",
// Escape and the title bar's close button clear it and close.
//
// Usage: DBModule.FillThemeMemoryList(); DBModule.ReplaceMode = false;
// TThemeListForm(DBModule, window).exec(); then ReplaceMode holds the answer.
class TThemeListForm : public QDialog
{
    Q_OBJECT

public:
    explicit TThemeListForm(TDBModule &ADBModule, QWidget *parent = nullptr);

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

    TDBModule &m_db;
    QTableWidget *m_grid;
    QPushButton *m_synchro;
    QPushButton *m_cancel;
};
