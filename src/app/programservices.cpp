#include "programservices.h"

#include "catalogueconnection.h"

ProgramServices::ProgramServices(const QString &location, Dialogs &dialogs)
    : m_store(location, CatalogueConnection::DefaultBusyTimeoutMs)
    , m_module(m_store)
    , m_identifier(m_store, IdentificationSession::shownLocation(m_module))
    , m_session(m_module, m_chrom, m_identifier)
    , m_undo(m_store)
    , m_catalogue(m_module, m_undo, dialogs)
    , m_identification(m_session, dialogs)
    , m_print(m_session, dialogs)
    , m_connection(m_module, dialogs)
{
    // A change that meets a lost connection to the server waits for it and
    // is tried once more.
    m_catalogue.setConnection(&m_connection);
}
