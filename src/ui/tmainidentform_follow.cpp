// The main window following a catalogue that this window and other programs
// change: the lists read again when the revision moves, the revision checked
// when the window is activated, a stale result computed again before it is
// printed.
#include "cataloguecolumns.h"
#include "catalogueerror.h"
#include "identificationcontroller.h"
#include "printcontroller.h"
#include "tdbmodule.h"
#include "tmainidentform.h"

#include <QEvent>
#include <QTimer>

namespace {

std::optional<int> currentKey(const TResultSet &set, const QString &column)
{
    if (!set.isActive() || set.isEmpty())
        return std::nullopt;
    return set.asInt(column);
}

} // namespace

void TMainIdentForm::createCatalogueFollowing()
{
    IdentificationSession &session = m_identification->session();
    m_listsRevision = session.checkRevision();
    const auto schedule = [this] {
        if (m_followScheduled)
            return;
        m_followScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_followScheduled = false;
            FollowCatalogue();
        });
    };
    connect(&session, &IdentificationSession::revisionMoved, this, schedule);
    // An edit that held the lists back is over.
    for (const TResultSet *set :
         {&m_db.ThemeTable(), &m_db.MixTable(), &m_db.ComponentTable(), &m_db.DivideTable()})
        connect(set, &TResultSet::stateChanged, this, schedule);
}

bool TMainIdentForm::event(QEvent *event)
{
    // Back from another program: what it committed meanwhile is seen now.
    if (event->type() == QEvent::WindowActivate && m_created && !m_destroyed)
        m_identification->session().checkRevision();
    return QMainWindow::event(event);
}

void TMainIdentForm::FollowCatalogue()
{
    if (!m_created || m_destroyed || m_lettingEventsThrough)
        return;
    const IdentificationSession &session = m_identification->session();
    if (session.knownRevision() == m_listsRevision)
        return;
    // A row being typed into is never stored by someone else's commit.
    if (m_db.EditPending())
        return;
    const std::optional<int> type = currentKey(m_db.ThemeTable(), CatalogueColumns::Theme);
    const std::optional<int> grade = currentKey(m_db.MixTable(), CatalogueColumns::Mix);
    m_listsRevision = session.knownRevision();
    try {
        m_db.RefreshPages();
    } catch (const CatalogueError &e) {
        // One line: the message with the database's reason after it.
        SetStatusText(e.fullText());
        return;
    }
    const std::optional<int> typeNow = currentKey(m_db.ThemeTable(), CatalogueColumns::Theme);
    const std::optional<int> gradeNow = currentKey(m_db.MixTable(), CatalogueColumns::Mix);
    if (type && typeNow != type)
        SetStatusText(QStringLiteral("Выбранный тип удалён из каталога; выбран соседний"));
    else if (grade && gradeNow != grade)
        SetStatusText(QStringLiteral("Выбранный сорт удалён из каталога; выбран соседний"));
}
