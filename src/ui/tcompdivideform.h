#pragma once

#include <QDialog>

class QPushButton;
class QTableWidget;
class Dialogs;
class TDBModule;
class TResultSet;

// "Создать соотношение концентраций": the components and groups of the current
// grade twice, the dividend ("Делимое", CompListQuery1) on the left and the
// divisor ("Делитель", CompListQuery2) on the right. The row chosen in each grid
// is the current row of its list; every press of "Создать" adds one ratio of the
// two through InsertEmptyDivide and leaves the dialog open; it is disabled while
// both name the same component. "Выход" closes it. The lists show each
// component's name as the ratios grid will show it, then its name in the
// standard.
//
// A ratio the catalogue refuses is shown through the dialogs.
//
// Usage: DBModule.CreateCompListQuery(false, 0); TCompDivideForm(DBModule,
// dialogs, window).exec().
class TCompDivideForm : public QDialog
{
    Q_OBJECT

public:
    TCompDivideForm(TDBModule &ADBModule, Dialogs &dialogs, QWidget *parent = nullptr);

    QTableWidget *DividendGrid() const { return m_dividend; }
    QTableWidget *DivisorGrid() const { return m_divisor; }
    QPushButton *CreateButton() const { return m_create; }
    QPushButton *ExitButton() const { return m_exit; }

public slots:
    void Button1Click(); // "Создать"
    void Button2Click(); // "Выход"

private:
    QTableWidget *makeGrid(TResultSet &AList);
    void updateCreate();

    TDBModule &m_db;
    Dialogs &m_dialogs;
    QTableWidget *m_dividend;
    QTableWidget *m_divisor;
    QPushButton *m_create;
    QPushButton *m_exit;
};
