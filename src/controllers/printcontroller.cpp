#include "printcontroller.h"

#include "dialogs.h"
#include "displaysuspension.h"
#include "identificationsession.h"
#include "tdbmodule.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString ExportFolderKey = QStringLiteral("Export/Folder");

// Thrown through the report engine when the user stops preparing.
struct PreparingStopped {
};

QSettings exportSettings()
{
    return QSettings(QStringLiteral("Orvikon"), QStringLiteral("VelmarIdent"));
}

} // namespace

PrintController::PrintController(IdentificationSession &session, Dialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_dialogs(dialogs)
    , m_job(session)
{
}

PrintController::PrintController(IdentificationSession &session, Dialogs &dialogs,
                                 DisplayControls &grids, QObject *parent)
    : PrintController(session, dialogs, parent)
{
    holdWhilePrinting(&grids);
}

void PrintController::holdWhilePrinting(DisplayControls *grids)
{
    m_grids = grids ? grids : &m_noDisplay;
}

PrintController::~PrintController() = default;

void PrintController::prepareReports(const ReportTexts &texts, std::optional<GraphRanges> graphView)
{
    m_session.setReportTexts(texts);
    m_job.takeSession();
    m_job.reports().GraphView = graphView;
}

int PrintController::gradeCount() const
{
    return m_session.module().PageRowCount(TDBModule::Page::Grades);
}

bool PrintController::hasResults() const
{
    // An identification in which no grade fits is printed as such.
    return !m_session.module().ResultTable().isEmpty() || m_session.result().isNegative();
}

bool PrintController::hasComparison() const
{
    return !m_session.module().InMix().isEmpty();
}

bool PrintController::ensureCurrentResult()
{
    m_session.checkRevision();
    if (!m_session.isStale())
        return true;
    if (!m_dialogs.confirm(m_session.staleText()
                           + QStringLiteral("\n\nПересчитать результат и печатать? «Отмена» — "
                                            "не печатать.")))
        return false;
    try {
        if (m_recalculate) {
            m_recalculate();
        } else {
            m_session.identify();
            m_session.followCurrentGrade();
        }
    } catch (const VelmarError &e) {
        m_dialogs.show(e);
        return false;
    }
    // The new result goes to the reports with the texts they had.
    m_job.takeSession();
    return !m_session.isStale();
}

bool PrintController::print(Report report, const PrintSettings &settings, const Output &output)
{
    // Never old grades under a newer catalogue or another type.
    if (report != MixReport && !ensureCurrentResult())
        return false;

    // The module's views and the window's grids stay still while the report
    // walks the tables and while it is shown; the grids come back first.
    const DisplaySuspension held(m_session.module(), *m_grids);
    m_job.printing().Progress = [this](int page, int pages) {
        if (m_preparing && !m_preparing(page, pages))
            throw PreparingStopped();
    };
    try {
        PreparedReport prepared = m_job.prepare(ReportJob::Report(report), settings);
        // The comparison goes at once to the chosen printer; only the
        // previewer's printing asks.
        if (output)
            output(prepared, report != CompareReport);
        return true;
    } catch (const PreparingStopped &) {
        return false;
    } catch (const VelmarError &e) {
        m_dialogs.show(e);
    }
    return false;
}

bool PrintController::exportReport(const PreparedReport &report, ExportFormat format,
                                   const ExportProgress &progress)
{
    return exportReport(m_dialogs, m_exports, report, format, progress);
}

QString PrintController::exportFolder()
{
    const QString folder = exportSettings().value(ExportFolderKey).toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return QDir::currentPath();
}

bool PrintController::exportReport(Dialogs &dialogs, const TExportMod &exports,
                                   const PreparedReport &report, ExportFormat format,
                                   const ExportProgress &progress)
{
    const ExportFilter &filter = ExportFormats::filter(format);
    const QString folder = exportFolder();
    QString path = dialogs.replaceFile(
        QStringLiteral("Экспорт: ") + filter.caption, filter.dialogFilter(),
        filter.proposedName.isEmpty() ? folder : QDir(folder).filePath(filter.proposedName));
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + filter.suffixes.first();
    // The folder chosen is where the next export dialog opens, whatever
    // becomes of this one.
    exportSettings().setValue(ExportFolderKey, QFileInfo(path).absolutePath());
    try {
        exports.Export(report, format, path, progress);
        return true;
    } catch (const ExportCancelled &) {
        return false;
    } catch (const VelmarError &e) {
        dialogs.error(QStringLiteral("Не удалось сохранить отчет в файл ") + path, e.fullText());
    }
    return false;
}
