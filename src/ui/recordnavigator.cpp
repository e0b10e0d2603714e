#include "recordnavigator.h"

#include "catalogueerror.h"
#include "dialogs.h"
#include "themeicons.h"
#include "tresultset.h"

#include <QAction>

RecordNavigator::RecordNavigator(Dialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_dialogs(dialogs)
{
    const auto make = [this](const QString &hint, const QString &icon, QStyle::StandardPixmap std,
                             TDBModule::Step step) {
        auto *action = new QAction(ThemeIcons::icon(icon, std), hint, this);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        connect(action, &QAction::triggered, this, [this, step] { move(step); });
        return action;
    };
    m_first = make(QStringLiteral("Первая запись"), QStringLiteral("go-first"),
                   QStyle::SP_MediaSkipBackward, TDBModule::Step::First);
    m_prior = make(QStringLiteral("Предыдущая запись"), QStringLiteral("go-previous"),
                   QStyle::SP_ArrowBack, TDBModule::Step::Prior);
    m_next = make(QStringLiteral("Следующая запись"), QStringLiteral("go-next"),
                  QStyle::SP_ArrowForward, TDBModule::Step::Next);
    m_last = make(QStringLiteral("Последняя запись"), QStringLiteral("go-last"),
                  QStyle::SP_MediaSkipForward, TDBModule::Step::Last);
    updateButtons();
}

void RecordNavigator::setDataSource(TDBModule &module, const TResultSet *set)
{
    m_module = &module;
    if (m_set == set)
        return;
    if (m_set)
        disconnect(m_set, nullptr, this, nullptr);
    m_set = set;
    if (m_set) {
        connect(m_set, &TResultSet::afterScroll, this, &RecordNavigator::updateButtons);
        connect(m_set, &TResultSet::currentChanged, this, &RecordNavigator::updateButtons);
        connect(m_set, &TResultSet::dataReset, this, &RecordNavigator::updateButtons);
    }
    updateButtons();
}

void RecordNavigator::holdButtons()
{
    m_held = true;
}

void RecordNavigator::releaseButtons()
{
    m_held = false;
    updateButtons();
}

void RecordNavigator::updateButtons()
{
    if (m_held)
        return;
    const bool active = m_set && m_set->isActive() && !m_set->isEmpty();
    const int row = active ? m_set->currentRow() : -1;
    const int last = active ? m_set->recordCount() - 1 : -1;
    m_first->setEnabled(active && row > 0);
    m_prior->setEnabled(active && row > 0);
    m_next->setEnabled(active && row < last);
    m_last->setEnabled(active && row < last);
}

void RecordNavigator::move(TDBModule::Step step)
{
    const std::optional<TDBModule::Page> page =
        m_set && m_module ? m_module->PageOf(*m_set) : std::nullopt;
    if (!page)
        return;
    try {
        m_module->StepOnPage(*page, step);
    } catch (const CatalogueError &e) {
        m_dialogs.show(e);
    }
    updateButtons();
}
