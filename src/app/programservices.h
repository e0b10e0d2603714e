#pragma once

#include "cataloguecontroller.h"
#include "cataloguestore.h"
#include "catalogueundo.h"
#include "connectioncontroller.h"
#include "identificationcontroller.h"
#include "identificationsession.h"
#include "identifier.h"
#include "printcontroller.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "windowcontrollers.h"

#include <QString>

class Dialogs;

// The program's services, built once over one catalogue and kept for the
// whole run: the catalogue store (every read and write of the catalogue by
// key), the database module (the window's browsing object, over that store),
// the chromatogram module, the identifier, the identification session, the
// undo steps and the four controllers the window works through. Start-up
// builds them before the window and hands the window controllers(); they are
// destroyed after the window. Test fixtures build the window the same way.
class ProgramServices
{
public:
    // Opens the catalogue at location (a file path or a server address).
    // Throws CatalogueError when it cannot be opened.
    ProgramServices(const QString &location, Dialogs &dialogs);

    ProgramServices(const ProgramServices &) = delete;
    ProgramServices &operator=(const ProgramServices &) = delete;

    WindowControllers controllers()
    {
        return {m_catalogue, m_identification, m_print, m_connection};
    }

    CatalogueStore &store() { return m_store; }
    TDBModule &module() { return m_module; }
    TChromModule &chromatogram() { return m_chrom; }
    IdentificationSession &session() { return m_session; }

private:
    // In the order each relies on the ones before.
    CatalogueStore m_store;
    TDBModule m_module;
    TChromModule m_chrom;
    Identifier m_identifier;
    IdentificationSession m_session;
    CatalogueUndo m_undo;
    CatalogueController m_catalogue;
    IdentificationController m_identification;
    PrintController m_print;
    ConnectionController m_connection;
};
