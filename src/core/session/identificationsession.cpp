#include "identificationsession.h"

#include "cataloguecolumns.h"
#include "chromidents.h"
#include "displaysuspension.h"
#include "printreports.h"
#include "readsnapshot.h"
#include "recordfields.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "typegrades.h"

#include <QFileInfo>

IdentificationSession::IdentificationSession(TDBModule &module, TChromModule &chrom,
                                             QObject *parent)
    : QObject(parent)
    , m_module(module)
    , m_chrom(chrom)
{
    connect(&m_module, &TDBModule::gradeScrolled, this, &IdentificationSession::gradeScrolled);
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
    // The grades list moves through every grade: its views wait, and no grade
    // reached on the way is compared on its own.
    const DisplaySuspension suspended(m_module.MixTable());
    const TDBModule::ScrollEventsHeld held(m_module);
    m_closestGrade = m_module.AllMixCompare();
    return m_closestGrade;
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
    const ReadSnapshot snapshot(m_module.IdentConnect());
    m_module.MixTable().refresh();
    m_module.IdentBatch().setGrades(TypeGrades::read(m_module.IdentConnect(), m_module.MixTable()));
}

int IdentificationSession::compareWithHeldGrades(const GradeComparison::GradeVisitor &visit)
{
    m_closestGrade = m_module.IdentBatch().compare(m_module.InMix(), m_module.IdentMethod(),
                                                   m_module.ResultTable(), m_module.InDB(), visit);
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
    const ReadSnapshot snapshot(m_module.IdentConnect());
    TResultSet &themes = m_module.ThemeTable();
    themes.refresh();
    for (int row = 1; themes.isActive() && row <= themes.recordCount(); ++row) {
        if (!themes.setRecNo(row))
            continue;
        names << themes.asString(CatalogueColumns::Name).trimmed();
        m_heldTypes.push_back(
            {BatchIdentifier(TypeGrades::read(m_module.IdentConnect(), m_module.MixTable())),
             {},
             {}});
    }
    return names;
}

int IdentificationSession::compareWithHeldType(std::size_t index,
                                               const GradeComparison::GradeVisitor &visit)
{
    HeldType &type = m_heldTypes.at(index);
    type.batch.load(m_chrom, m_concNumber, type.inMix, type.method);
    m_closestGrade =
        type.batch.compare(type.inMix, type.method, m_module.ResultTable(), m_module.InDB(), visit);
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
