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
        m_report.pages.push_back(std::move(page));
        return;
    }
    if (!m_pdf)
        m_pdf.emplace(m_fileName);
    m_pdf->addPage(page);
}

int ExportDocument::commit()
{
    if (m_format != ExportFormat::Pdf) {
        m_exports.Export(m_report, m_format, m_fileName);
        return m_report.pageCount();
    }
    if (!m_pdf)
        m_pdf.emplace(m_fileName);
    m_pdf->commit();
    return m_pdf->pageCount();
}
