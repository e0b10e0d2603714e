#pragma once

#include "nearmiss.h"

#include <QWidget>
#include <vector>

class QLabel;
class QListWidget;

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
    void setGrades(const std::vector<NearMiss::NearGrade> &grades);
    QListWidget *list() const { return m_list; }

signals:
    // The grade (its key) the operator chose.
    void gradeChosen(int mix);

private:
    QLabel *m_title;
    QListWidget *m_list;
};
