#include "identificationsession.h"

#include "cataloguecolumns.h"
#include "catalogueerror.h"
#include "cataloguestore.h"
#include "chromidents.h"
#include "displaysuspension.h"
#include "identifier.h"
#include "printreports.h"
#include "recordfields.h"
#include "serveraddress.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "typegrades.h"
#include "version.h"

#include <QFileInfo>
#include <QTimer>

QString IdentificationSession::shownLocation(const TDBModule &module)
{
    const QString path = module.databasePath();
    return ServerAddress::isServer(path) ? ServerAddress::withoutPassword(path) : path;
}

IdentificationSession::IdentificationSession(TDBModule &module, TChromModule &chrom,
                                             QObject *parent)
    : QObject(parent)
    , m_module(module)
    , m_chrom(chrom)
    , m_ownIdentifier(std::in_place, module.Store(), shownLocation(module))
    , m_identifier(*m_ownIdentifier)
{
    followModule();
}

IdentificationSession::IdentificationSession(TDBModule &module, TChromModule &chrom,
                                             const Identifier &identifier, QObject *parent)
    : QObject(parent)
    , m_module(module)
    , m_chrom(chrom)
    , m_identifier(identifier)
{
    followModule();
}

void IdentificationSession::followModule()
{
    connect(&m_module, &TDBModule::gradeScrolled, this, &IdentificationSession::gradeScrolled);
    // Every re-read or stored row of the catalogue's lists may mean another
    // revision; one read of the revision row per pass of the event loop.
    for (const TResultSet *set : {&m_module.ThemeTable(), &m_module.MixTable(),
                                  &m_module.ComponentTable(), &m_module.DivideTable()}) {
        connect(set, &TResultSet::dataReset, this, &IdentificationSession::scheduleRevisionCheck);
        connect(set, &TResultSet::stateChanged, this,
                &IdentificationSession::scheduleRevisionCheck);
    }
    connect(&m_module, &TDBModule::displayRefreshNeeded, this,
            &IdentificationSession::scheduleRevisionCheck);
    // Another type chosen: a result of the one before no longer fits.
    connect(&m_module, &TDBModule::typeScrolled, this, [this] {
        if (!m_result.isEmpty())
            emit stalenessChanged();
    });
}

IdentificationSession::~IdentificationSession()
{
    m_module.SetAllowScrollEvent(false);
}

ChromLoad IdentificationSession::load(const QString &file, int concNumber, bool withSignal)
{
    const bool opened = m_chrom.LoadChromFile(file, withSignal, true, true);
    const ChromLoad outcome = ChromLoad::of(m_chrom, opened, concNumber);
    if (outcome.usable()) {
        m_chromFacts = Identifier::facts(m_chrom, file);
        take(concNumber);
    } else {
        m_concNumber = concNumber;
        m_module.SetConcNumber(concNumber);
    }
    return outcome;
}

void IdentificationSession::take(int concNumber)
{
    m_concNumber = concNumber;
    m_module.SetConcNumber(concNumber);
    m_module.LoadIdents(m_chrom);
    takeMethodNames();
    m_texts.sample = ChromIdents::probeText(m_chrom);
    m_texts.operatorName = RecordText(m_chrom.Chrom.szNameMan);
    m_hasChromatogram = true;
    m_module.SetAllowScrollEvent(true);
}

ChromLoad IdentificationSession::loadMethod(const QString &file)
{
    ChromLoad outcome;
    try {
        m_chrom.LoadMethodFile(file);
        // The reader passes over a missing file or a folder in silence.
        const QFileInfo info(file);
        outcome.opened = info.exists() && !info.isDir();
        outcome.methodFailed = m_chrom.LastMethodReadFailed();
        outcome.problems = m_chrom.LoadProblems();
    } catch (const ChromFileError &e) {
        outcome.problems.append(e);
    }
    takeMethodNames();
    // The method read now decides which names are known to the method in
    // every comparison from here on, also of the chromatogram already open.
    if (outcome.opened && !outcome.methodFailed && outcome.problems.isEmpty())
        m_module.SetMethodNames(ChromIdents::methodNames(m_chrom));
    return outcome;
}

void IdentificationSession::takeMethodNames()
{
    m_methodComponents.clear();
    for (int i = 0; i < m_chrom.method.iMax_Comp; ++i)
        m_methodComponents << RecordText(m_chrom.methCOMPS[i].CompInfo.szComp_Name);
    m_methodGroups.clear();
    for (int i = 0; i < m_chrom.method.iMax_Group; ++i)
        m_methodGroups << RecordText(m_chrom.methGROUPS[i].GroupInfo.szGroup_Name);
}

int IdentificationSession::identify()
{
    // Pending edits are stored first, outside the one view of the catalogue
    // below, so the result is computed against them.
    m_module.StorePageEdit(TDBModule::Page::Grades);
    m_module.StorePageEdit(TDBModule::Page::Components);
    m_module.StorePageEdit(TDBModule::Page::Ratios);
    {
        // The result and the window's result list from one moment of the
        // catalogue: the module's reads join this view.
        const CatalogueStore::View view(m_module.Store());
        {
            // The grades list moves through every grade: its views wait, and
            // no grade reached on the way is compared on its own.
            const TDBModule::PageDisplayHeld suspended(m_module, TDBModule::Page::Grades);
            const TDBModule::ScrollEventsHeld held(m_module);
            m_closestGrade = m_module.AllMixCompare();
        }
        // The grades it read, judged once more into the value.
        IdentificationResult result =
            m_identifier.identify(m_module.IdentBatch(), m_module.InMix(), m_module.IdentMethod(),
                                  m_chromFacts, currentTypeKey(), m_concNumber);
        m_result = std::move(result);
        m_result.chromatogram.sample = m_texts.sample;
        m_result.chromatogram.operatorName = m_texts.operatorName;
    }
    if (m_knownRevision != m_result.revision) {
        const std::optional<qint64> before = m_knownRevision;
        m_knownRevision = m_result.revision;
        emit revisionMoved(before, m_knownRevision);
    }
    emit stalenessChanged();
    return m_closestGrade;
}

int IdentificationSession::currentTypeKey() const
{
    const TResultSet &types = m_module.ThemeTable();
    if (!types.isActive() || types.isEmpty())
        return 0;
    return types.asInt(CatalogueColumns::Theme);
}

void IdentificationSession::scheduleRevisionCheck()
{
    if (m_checkScheduled)
        return;
    m_checkScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_checkScheduled = false;
        checkRevision();
    });
}

std::optional<qint64> IdentificationSession::checkRevision()
{
    std::optional<qint64> now;
    try {
        now = m_module.Store().revision();
    } catch (const CatalogueError &) {
        // Unreadable now (busy, gone): nothing is known to have changed.
        return m_knownRevision;
    }
    if (now != m_knownRevision) {
        const std::optional<qint64> before = m_knownRevision;
        m_knownRevision = now;
        emit revisionMoved(before, now);
        emit stalenessChanged();
    }
    return m_knownRevision;
}

bool IdentificationSession::isStale() const
{
    if (m_result.isEmpty())
        return false;
    return m_knownRevision != m_result.revision || currentTypeKey() != m_result.typeKey;
}

QString IdentificationSession::staleText() const
{
    if (!isStale())
        return {};
    const auto number = [](std::optional<qint64> revision) {
        return revision ? QString::number(*revision) : QStringLiteral("?");
    };
    if (m_knownRevision != m_result.revision)
        return QStringLiteral("Каталог изменён после расчёта (ревизия %1 → %2). Результат "
                              "устарел: нажмите «Расчет» (F9).")
            .arg(number(m_result.revision), number(m_knownRevision));
    return QStringLiteral("Выбран другой тип смеси (результат рассчитан для типа «%1»). "
                          "Результат устарел: нажмите «Расчет» (F9).")
        .arg(m_result.typeName);
}

void IdentificationSession::followCurrentGrade()
{
    m_module.MixTableAfterScroll();
}

bool IdentificationSession::compareCurrentGrade(double *deviation)
{
    double ass = 0;
    const bool matched = m_module.CompareOneMix(ass);
    if (deviation)
        *deviation = ass;
    return matched;
}

void IdentificationSession::holdGrades()
{
    // The grade list and the grades' demands from one view of the catalogue.
    const CatalogueStore::View view(m_module.Store());
    m_module.RefreshPage(TDBModule::Page::Grades);
    m_module.HoldGrades(TypeGrades::read(m_module.Store(), m_module.MixTable()));
}

void IdentificationSession::holdGradesOf(int typeKey)
{
    const CatalogueStore &store = m_module.Store();
    const CatalogueStore::View view(store);
    std::vector<TypeGrades::Grade> grades;
    for (const StoredGrade &grade : store.grades(typeKey))
        grades.push_back({grade.key, grade.name});
    m_module.HoldGrades(TypeGrades::read(store, grades));
}

int IdentificationSession::compareWithHeldGrades(const GradeComparison::GradeVisitor &visit)
{
    m_closestGrade = m_module.CompareHeldGrades(visit);
    return m_closestGrade;
}

const GradeSet &IdentificationSession::heldGrades() const
{
    return m_module.IdentBatch().grades();
}

QStringList IdentificationSession::holdEveryType()
{
    m_heldTypes.clear();
    QStringList names;
    // Every type as the catalogue stood at one moment: a type replaced by
    // another program meanwhile is either the old one or the new one.
    for (TypeGrades::Type &type : TypeGrades::readEveryType(m_module.Store())) {
        names << type.Name;
        m_heldTypes.push_back({BatchIdentifier(std::move(type.grades)), {}, {}});
    }
    return names;
}

int IdentificationSession::compareWithHeldType(std::size_t index,
                                               const GradeComparison::GradeVisitor &visit)
{
    HeldType &type = m_heldTypes.at(index);
    type.batch.load(m_chrom, m_concNumber, type.inMix, type.method);
    m_closestGrade = m_module.CompareWith(type.batch, type.inMix, type.method, visit);
    return m_closestGrade;
}

const GradeSet &IdentificationSession::heldTypeGrades(std::size_t index) const
{
    return m_heldTypes.at(index).batch.grades();
}

void IdentificationSession::prepareReports(PrintReports &printing) const
{
    m_module.SetPrintedProbe(ReportTexts::printedLines(m_texts.sample));
    m_module.SetPrintedEnding(ReportTexts::printedLines(m_texts.conclusion));
    m_module.SetPrintedOperator(m_texts.operatorName);
    printing.SetMinAssRecNo(m_closestGrade);
    printing.SetResult(m_result.isEmpty() ? nullptr : &m_result);
    if (!m_result.isEmpty()) {
        printing.SetFacts(m_result.factLines());
        return;
    }
    // Nothing identified yet (a comparison of the current grade): the facts
    // of what is open now.
    IdentificationResult now;
    now.chromatogram = m_chromFacts;
    const TResultSet &types = m_module.ThemeTable();
    now.typeName = types.isActive() && !types.isEmpty()
                       ? types.asString(CatalogueColumns::Name).trimmed()
                       : QString();
    now.concNumber = m_concNumber;
    now.catalogueLocation = shownLocation(m_module);
    now.revision = m_knownRevision;
    now.programVersion = GetExeVersion();
    printing.SetFacts(now.factLines());
}

void IdentificationSession::gradeScrolled()
{
    // A change of grade while a chromatogram is open: the new grade is
    // compared, and the views of the comparison are told either way.
    try {
        compareCurrentGrade();
    } catch (const VelmarError &e) {
        emit comparisonFailed(e);
    }
    emit comparisonChanged();
}
