#include "identificationcontroller.h"

#include "cataloguecolumns.h"
#include "dialogs.h"
#include "tdbmodule.h"

#include <exception>

namespace {

const QString oldVersionText =
    QStringLiteral("Старая версия хроматограммы. Необходима переобработка");

} // namespace

IdentificationController::IdentificationController(TDBModule &module, TChromModule &chrom,
                                                   Dialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_session(module, chrom)
{
    connect(&m_session, &IdentificationSession::comparisonChanged, this,
            &IdentificationController::comparisonChanged);
    connect(&m_session, &IdentificationSession::comparisonFailed, this,
            [this](const VelmarError &error) { m_dialogs.error(error.message()); });
}

bool IdentificationController::openChromatogram(const QString &file, int concNumber)
{
    try {
        const ChromLoad load = m_session.load(file, concNumber, true);
        // What the reader met (cannot open, obsolete, damaged) is shown first.
        for (const VelmarError &problem : load.problems)
            m_dialogs.show(problem);
        // Unable to open: the reader has said so. An old format: said here.
        if (!load.opened && load.obsolete)
            m_dialogs.warning(oldVersionText);
        return load.usable();
    } catch (const VelmarError &e) {
        m_dialogs.error(e.message());
    } catch (const std::exception &e) {
        m_dialogs.error(QString::fromUtf8(e.what()));
    }
    return false;
}

void IdentificationController::openMethod(const QString &file)
{
    const ChromLoad load = m_session.loadMethod(file);
    for (const VelmarError &problem : load.problems)
        m_dialogs.show(problem);
}

void IdentificationController::identify()
{
    try {
        m_session.identify();
    } catch (const VelmarError &e) {
        m_dialogs.error(e.message());
    } catch (const std::exception &e) {
        m_dialogs.error(QString::fromUtf8(e.what()));
    }
}

void IdentificationController::followCurrentGrade()
{
    try {
        m_session.followCurrentGrade();
    } catch (const VelmarError &e) {
        m_dialogs.error(e.message());
    }
}

void IdentificationController::compareCurrentGrade()
{
    try {
        m_session.compareCurrentGrade();
    } catch (const VelmarError &e) {
        m_dialogs.error(e.message());
    }
}

bool IdentificationController::goToGrade(int mix)
{
    try {
        return m_session.module().MixTable().locate(CatalogueColumns::Mix, mix);
    } catch (const VelmarError &e) {
        m_dialogs.error(e.message());
    }
    return false;
}

bool IdentificationController::goToResultGrade()
{
    TDBModule &module = m_session.module();
    if (module.ResultTable().isEmpty())
        return false;
    try {
        module.PositionOnMix();
    } catch (const VelmarError &e) {
        m_dialogs.error(e.message());
    }
    return true;
}
