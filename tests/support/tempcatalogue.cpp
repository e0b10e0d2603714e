#include "tempcatalogue.h"

#include "catalogueschema.h"

TempCatalogue::TempCatalogue()
    : m_path(m_dir.filePath(QStringLiteral("velmarbase2.db")))
{
    CatalogueSchema::createFile(m_path);
}
