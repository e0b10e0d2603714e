#pragma once

#include "nearmiss.h"

#include <QWidget>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

// Under «Подходящих сортов нет» on the result page: the grades nearest to
// matching, each with the demands it fails in the operator's words. Enter or
// a double click on one asks for it to become the current grade, as with a
// matching grade.
class NearestGradesPanel : public QWidget
{
    Q_OBJECT
public:
    explicit NearestGradesPanel(QWidget *parent = nullptr);

    // Shows the grades, nearest first; hides the panel when there are none.
    void setGrades(const std::vector<NearMiss::NearGrade> &grades,
                   const std::vector<NearMiss::FittingType> &fitting = {});
    QListWidget *list() const { return m_list; }
    // Another type that fits, and the button that switches to it.
    QLabel *fittingType() const { return m_fitting; }
    QPushButton *switchButton() const { return m_switch; }

signals:
    // The grade (its key) the operator chose.
    void gradeChosen(int mix);
    // The type (its key) the operator switches to.
    void typeChosen(int theme);

private:
    QLabel *m_title;
    QListWidget *m_list;
    QLabel *m_fitting;
    QPushButton *m_switch;
    int m_fittingTheme = 0;
};
