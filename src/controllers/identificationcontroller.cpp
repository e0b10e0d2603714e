/*
 * Carries out the window's identification commands by calling IdentificationSession and its
 * TDBModule, and shows each caught failure through Dialogs so the window only needs the returned
 * bool. Chromatogram opening and identification also catch std::exception; the navigation and
 * comparison commands catch only VelmarError. The constructor wires the session's two signals, so
 * it must run before any comparison is redone.
 */
#include "identificationcontroller.h"

#include "cataloguecolumns.h"
#include "dialogs.h"
#include "tdbmodule.h"

#include <exception>

namespace {

const QString oldVersionText =
    QStringLiteral("Старая версия хроматограммы. Необходима переобработка");

} // namespace

IdentificationController::IdentificationController(IdentificationSession &session, Dialogs &dialogs,
                                                   QObject *parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_session(session)
{
    // The session's signal is forwarded as this object's own, so the window connects only to the
    // controller.
    connect(&m_session, &IdentificationSession::comparisonChanged, this,
            &IdentificationController::comparisonChanged);
    // Comparison failures arrive as a signal rather than an exception, so they are shown here as
    // soon as they are emitted.
    connect(&m_session, &IdentificationSession::comparisonFailed, this,
            [this](const VelmarError &error) { m_dialogs.show(error); });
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
        // The answer comes from load.usable(), not from whether any problem was shown.
        return load.usable();
    } catch (const VelmarError &e) {
        m_dialogs.show(e);
    } catch (const std::exception &e) {
        m_dialogs.error(QString::fromUtf8(e.what()));
    }
    return false;
}

bool IdentificationController::openMethod(const QString &file)
{
    const ChromLoad load = m_session.loadMethod(file);
    for (const VelmarError &problem : load.problems)
        m_dialogs.show(problem);
    // This is stricter than openChromatogram: a method that opened but reported any problem still
    // returns false.
    return load.opened && !load.methodFailed && load.problems.isEmpty();
}

void IdentificationController::identify()
{
    try {
        m_session.identify();
    } catch (const VelmarError &e) {
        m_dialogs.show(e);
    } catch (const std::exception &e) {
        m_dialogs.error(QString::fromUtf8(e.what()));
    }
}

void IdentificationController::followCurrentGrade()
{
    try {
        m_session.followCurrentGrade();
    } catch (const VelmarError &e) {
        m_dialogs.show(e);
    }
}

void IdentificationController::compareCurrentGrade()
{
    try {
        m_session.compareCurrentGrade();
    } catch (const VelmarError &e) {
        m_dialogs.show(e);
    }
}

bool IdentificationController::goToGrade(int mix)
{
    try {
        return m_session.module().GoToMix(mix);
    } catch (const VelmarError &e) {
        m_dialogs.show(e);
    }
    return false;
}

std::vector<NearMiss::FittingType> IdentificationController::fittingTypes()
{
    TDBModule &module = m_session.module();
    try {
        const std::vector<TypeGrades::Type> types = TypeGrades::readEveryType(module.Store());
        // When the Types page has no row, 0 is passed as the current type.
        const int current =
            module.PageHasRow(TDBModule::Page::Types) ? module.PageKey(TDBModule::Page::Types) : 0;
        return NearMiss::fittingTypes(types, current, module.InMix(), module.IdentMethod());
    } catch (const VelmarError &) {
        return {};
    }
}

bool IdentificationController::goToType(int theme)
{
    try {
        return m_session.module().GoToType(theme);
    } catch (const VelmarError &e) {
        m_dialogs.show(e);
    }
    return false;
}

bool IdentificationController::goToResultGrade()
{
    TDBModule &module = m_session.module();
    // With no result rows this returns false before touching the module; otherwise it returns true
    // even if positioning failed and its error was shown.
    if (module.ResultTable().isEmpty())
        return false;
    try {
        module.PositionOnMix();
    } catch (const VelmarError &e) {
        m_dialogs.show(e);
    }
    return true;
}
