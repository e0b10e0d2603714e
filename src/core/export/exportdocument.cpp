#include "exportdocument.h"

#include "texportmod.h"

ExportDocument::ExportDocument(const TExportMod &exports, ExportFormat format,
                               const QString &fileName)
    : m_exports(exports)
    , m_format(format)
    , m_fileName(fileName)
{
}

ExportDocument::~ExportDocument() = default;

void ExportDocument::addPage(PreparedPage &&page)
{
    if (m_format != ExportFormat::Pdf) {
        if (!m_spool)
            m_spool.emplace(m_fileName);
        m_spool->add(page);
        return;
    }
    if (!m_pdf)
        m_pdf.emplace(m_fileName);
    m_pdf->addPage(page);
}

int ExportDocument::commit()
{
    if (m_format != ExportFormat::Pdf) {
        if (!m_spool)
            m_spool.emplace(m_fileName);
        m_exports.Export(*m_spool, m_format, m_fileName);
        return m_spool->pageCount();
    }
    if (!m_pdf)
        m_pdf.emplace(m_fileName);
    m_pdf->commit();
    return m_pdf->pageCount();
}
