/*
 * Shows the audit trail held by AuditHistoryModel in a tree view, under a row of filters for type,
 * login and period. Reload reads the trail through the catalogue controller and hands it to the
 * model. It then refills the combo boxes and resets the dates from the model with their signals
 * blocked, and applies the filter once. Every later change of a filter goes through applyFilter,
 * which sets the model's filter, rewrites the count line and fits the columns again. ExportCsv
 * writes the model's CSV through a checked save file and shows any failure through Dialogs.
 */
#include "thistoryform.h"

#include "audithistory.h"
#include "audithistorymodel.h"
#include "cataloguecontroller.h"
#include "catalogueerror.h"
#include "checkedsavefile.h"
#include "dialogs.h"
#include "filewriteerror.h"
#include "windowgeometry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The first item of each combo box. applyFilter reads index 0 as "no filter", so this text never
// reaches the model.
const QString everyType = QStringLiteral("Все типы");
const QString everyLogin = QStringLiteral("Все пользователи");

} // namespace

THistoryForm::THistoryForm(const CatalogueController &catalogue, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_catalogue(catalogue)
    , m_dialogs(dialogs)
    , m_model(new AuditHistoryModel(this))
    , m_grid(new QTreeView)
    , m_type(new QComboBox)
    , m_login(new QComboBox)
    , m_from(new QDateEdit)
    , m_to(new QDateEdit)
    , m_count(new QLabel)
    , m_export(new QPushButton(QStringLiteral("Экспорт в CSV...")))
{
    setObjectName(QStringLiteral("HistoryForm"));
    setWindowTitle(QStringLiteral("Журнал изменений"));
    WindowGeometry::fitToScreen(this, QSize(860, 520));

    for (QDateEdit *date : {m_from, m_to}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    // Sized for 24 characters instead of growing to the longest type name.
    m_type->setMinimumContentsLength(24);
    m_type->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Тип:")));
    filters->addWidget(m_type, 1);
    filters->addWidget(new QLabel(QStringLiteral("Пользователь:")));
    filters->addWidget(m_login);
    filters->addWidget(new QLabel(QStringLiteral("с")));
    filters->addWidget(m_from);
    filters->addWidget(new QLabel(QStringLiteral("по")));
    filters->addWidget(m_to);

    m_grid->setObjectName(QStringLiteral("HistoryGrid"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    m_grid->setUniformRowHeights(true);
    m_grid->setAllColumnsShowFocus(true);
    m_grid->setAlternatingRowColors(true);
    m_grid->header()->setStretchLastSection(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->addButton(m_export, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_export, &QPushButton::clicked, this, &THistoryForm::ExportCsv);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_count, 1);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    // Filled before the filter signals are connected; Reload calls applyFilter itself exactly
    // once.
    Reload();
    connect(m_type, &QComboBox::currentIndexChanged, this, &THistoryForm::applyFilter);
    connect(m_login, &QComboBox::currentIndexChanged, this, &THistoryForm::applyFilter);
    connect(m_from, &QDateEdit::dateChanged, this, &THistoryForm::applyFilter);
    connect(m_to, &QDateEdit::dateChanged, this, &THistoryForm::applyFilter);
}

void THistoryForm::Reload()
{
    QList<AuditHistory::Entry> entries;
    QString problem;
    // When the read fails, the entries stay empty, so the grid and the combo boxes are emptied
    // too. The reason then replaces the count line at the end of Reload.
    try {
        entries = m_catalogue.history();
    } catch (const VelmarError &error) {
        problem = error.fullText();
    }
    m_model->setEntries(entries);
    // Without these blockers, each clear, addItem and setDate would call applyFilter while the
    // filters are only half filled.
    const QSignalBlocker typeBlock(m_type);
    const QSignalBlocker loginBlock(m_login);
    const QSignalBlocker fromBlock(m_from);
    const QSignalBlocker toBlock(m_to);
    m_type->clear();
    m_type->addItem(everyType);
    m_type->addItems(m_model->typeNames());
    m_login->clear();
    m_login->addItem(everyLogin);
    m_login->addItems(m_model->logins());
    const QDate today = QDate::currentDate();
    // An empty trail gives today at both ends. The end date is never before today, so a trail
    // whose last entry is three days old still reaches today.
    m_from->setDate(m_model->firstDate().isValid() ? m_model->firstDate() : today);
    m_to->setDate(m_model->lastDate().isValid() ? qMax(m_model->lastDate(), today) : today);
    applyFilter();
    if (!problem.isEmpty())
        m_count->setText(problem);
}

void THistoryForm::applyFilter()
{
    AuditHistoryModel::Filter filter;
    // Index 0 is the "all" item, which leaves the field unset.
    if (m_type->currentIndex() > 0)
        filter.typeName = m_type->currentText();
    if (m_login->currentIndex() > 0)
        filter.login = m_login->currentText();
    filter.from = m_from->date();
    filter.to = m_to->date();
    m_model->setFilter(filter);
    // rowCount counts entries, and rowsOf counts the journal records under one entry. For example,
    // two entries with 3 and 1 records give "Изменений: 2 (записей журнала: 4)".
    int rows = 0;
    for (int row = 0; row < m_model->rowCount(); ++row)
        rows += m_model->rowsOf(row);
    m_count->setText(
        QStringLiteral("Изменений: %1 (записей журнала: %2)").arg(m_model->rowCount()).arg(rows));
    fitColumns();
}

void THistoryForm::ExportCsv()
{
    const QString path =
        m_dialogs.saveFile(QStringLiteral("Экспорт журнала изменений"),
                           QStringLiteral("CSV (*.csv)"), QStringLiteral("журнал изменений.csv"));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    // An error from create, write or commit is shown through Dialogs instead of leaving the slot.
    try {
        CheckedSaveFile file(path);
        file.create();
        file.write(m_model->csv());
        file.commit();
    } catch (const VelmarError &error) {
        m_dialogs.show(error);
    }
}

void THistoryForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The columns are fitted again once the viewport has its real width on screen.
    fitColumns();
}

void THistoryForm::fitColumns()
{
    // Only the rows on screen are measured, however long the trail.
    for (int column :
         {AuditHistoryModel::Time, AuditHistoryModel::Login, AuditHistoryModel::Action})
        m_grid->resizeColumnToContents(column);
    const int fixed = m_grid->columnWidth(AuditHistoryModel::Time)
                      + m_grid->columnWidth(AuditHistoryModel::Login)
                      + m_grid->columnWidth(AuditHistoryModel::Action);
    // The width the fixed columns leave; it can be negative in a narrow window.
    const int left = m_grid->viewport()->width() - fixed;
    m_grid->resizeColumnToContents(AuditHistoryModel::What);
    const int what = m_grid->columnWidth(AuditHistoryModel::What);
    // Worked example: with a viewport of 800 and fixed columns of 300, left is 500 and the cap is
    // 300. A "Что" column that would need 450 gets 300. The floor of twelve average characters, 84
    // px at 7 px per character, wins even when left is negative.
    m_grid->setColumnWidth(AuditHistoryModel::What, std::max(fontMetrics().averageCharWidth() * 12,
                                                             std::min(what, left * 3 / 5)));
}
