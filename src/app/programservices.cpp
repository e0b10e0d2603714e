#include "programservices.h"

ProgramServices::ProgramServices(const QString &location, Dialogs &dialogs)
    : m_module(location)
    , m_identifier(m_module.Store(), IdentificationSession::shownLocation(m_module))
    , m_session(m_module, m_chrom, m_identifier)
    , m_undo(m_module.Store())
    , m_catalogue(m_module, m_undo, dialogs)
    , m_identification(m_session, dialogs)
    , m_print(m_session, dialogs)
{
}
