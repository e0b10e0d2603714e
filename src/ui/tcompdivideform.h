#pragma once

#include "cataloguestore.h"

#include <QDialog>
#include <QList>

class QPushButton;
class QTableWidget;
class CatalogueController;

// "Создать соотношение концентраций": the components and groups of the current
// grade twice, the dividend ("Делимое") on the left and the divisor
// ("Делитель") on the right, as the catalogue controller reads them when the
// dialog opens. Every press of "Создать" adds one ratio of the two rows chosen
// through the controller and leaves the dialog open; it is disabled while both
// name the same component. "Выход" closes it. The lists show each component's
// name as the ratios grid will show it, then its name in the standard.
//
// A ratio the catalogue refuses is shown by the controller.
//
// Usage: TCompDivideForm(controller, window).exec().
class TCompDivideForm : public QDialog
{
    Q_OBJECT

public:
    explicit TCompDivideForm(CatalogueController &controller, QWidget *parent = nullptr);

    QTableWidget *DividendGrid() const { return m_dividend; }
    QTableWidget *DivisorGrid() const { return m_divisor; }
    QPushButton *CreateButton() const { return m_create; }
    QPushButton *ExitButton() const { return m_exit; }

public slots:
    void Button1Click(); // "Создать"
    void Button2Click(); // "Выход"

private:
    QTableWidget *makeGrid();
    void updateCreate();
    void markFocusedGrid();

    CatalogueController &m_controller;
    QList<StoredComponent> m_ends;
    QTableWidget *m_dividend;
    QTableWidget *m_divisor;
    QPushButton *m_create;
    QPushButton *m_exit;
};
