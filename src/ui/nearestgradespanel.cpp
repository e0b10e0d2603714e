/*
 * Shows a list of near-miss grades, hidden by default, and reports the one the operator picks.
 * setGrades fills one item per grade, with its description as the text and its mix key under
 * Qt::UserRole. The activated handler reads that key back to emit gradeChosen.
 */
#include "nearestgradespanel.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

NearestGradesPanel::NearestGradesPanel(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(QStringLiteral("Ближайшие сорта (Enter или двойной щелчок — сделать "
                                        "текущим):"),
                         this))
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("NearestGrades"));
    m_list->setObjectName(QStringLiteral("NearestGradesList"));
    m_list->setWordWrap(true);
    m_list->setAlternatingRowColors(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_title);
    layout->addWidget(m_list);
    // activated: a double click, or Enter on the current item.
    connect(m_list, &QListWidget::activated, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit gradeChosen(index.data(Qt::UserRole).toInt());
    });
    // Hidden until setGrades is given at least one grade.
    setVisible(false);
}

void NearestGradesPanel::setGrades(const std::vector<NearMiss::NearGrade> &grades)
{
    // Clearing first means each call replaces the list rather than adding to it.
    m_list->clear();
    for (const NearMiss::NearGrade &grade : grades) {
        auto *item = new QListWidgetItem(NearMiss::describe(grade), m_list);
        item->setData(Qt::UserRole, grade.mix);
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    setVisible(!grades.empty());
}
