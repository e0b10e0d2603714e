#include "nearestgradespanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

NearestGradesPanel::NearestGradesPanel(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(QStringLiteral("Ближайшие сорта (Enter или двойной щелчок — сделать "
                                        "текущим):"),
                         this))
    , m_list(new QListWidget(this))
    , m_fitting(new QLabel(this))
    , m_switch(new QPushButton(QStringLiteral("Перейти к этому типу"), this))
{
    setObjectName(QStringLiteral("NearestGrades"));
    m_list->setObjectName(QStringLiteral("NearestGradesList"));
    m_list->setWordWrap(true);
    m_list->setAlternatingRowColors(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *fitting = new QHBoxLayout;
    m_fitting->setObjectName(QStringLiteral("FittingType"));
    m_fitting->setWordWrap(true);
    m_switch->setObjectName(QStringLiteral("SwitchToFittingType"));
    fitting->addWidget(m_fitting, 1);
    fitting->addWidget(m_switch);
    layout->addLayout(fitting);
    layout->addWidget(m_title);
    layout->addWidget(m_list);
    connect(m_switch, &QPushButton::clicked, this, [this] { emit typeChosen(m_fittingTheme); });
    // activated: a double click, or Enter on the current item.
    connect(m_list, &QListWidget::activated, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit gradeChosen(index.data(Qt::UserRole).toInt());
    });
    setVisible(false);
}

void NearestGradesPanel::setGrades(const std::vector<NearMiss::NearGrade> &grades,
                                   const std::vector<NearMiss::FittingType> &fitting)
{
    // The closest of the fitting types is named.
    const NearMiss::FittingType *best = nullptr;
    for (const NearMiss::FittingType &type : fitting)
        if (!best || type.closest.ASS < best->closest.ASS)
            best = &type;
    m_fittingTheme = best ? best->theme : 0;
    m_fitting->setText(
        best ? NearMiss::fittingType(best->type, best->closest.MixName, best->closest.ASS)
             : QString());
    m_fitting->setVisible(best != nullptr);
    m_switch->setVisible(best != nullptr);
    m_list->clear();
    for (const NearMiss::NearGrade &grade : grades) {
        auto *item = new QListWidgetItem(NearMiss::describe(grade), m_list);
        item->setData(Qt::UserRole, grade.mix);
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    m_title->setVisible(!grades.empty());
    m_list->setVisible(!grades.empty());
    setVisible(!grades.empty() || best != nullptr);
}
