#pragma once

#include "batchidentifier.h"
#include "chromload.h"
#include "gradecomparison.h"
#include "identificationresult.h"
#include "identifier.h"
#include "reporttexts.h"

#include <QObject>
#include <QStringList>
#include <optional>
#include <vector>

class PrintReports;
class TChromModule;
class TDBModule;

// One identification: the chromatogram loaded for a concentration source, the
// method's names, the comparison of the chromatogram with the grades of the
// current type, the closest grade and the texts the reports print with them.
// The window and the command-line tool both go through it, so the order in
// which the database module is told things (the concentration source, when a
// change of grade compares that grade, the reports' texts and closest grade)
// is written once, here; neither front end sets the module's flags.
//
// It shows nothing: failures are thrown (VelmarError and its kinds) or, for
// the comparison that follows a change of grade, announced by
// comparisonFailed().
class IdentificationSession : public QObject
{
    Q_OBJECT

public:
    // Record number of the closest grade when no grade matched or nothing was
    // identified yet.
    static constexpr int NoGrade = NoClosestGrade;

    // identifier: how a chromatogram's result value is made (the window's
    // start-up builds one over the catalogue it opened). Without one the
    // session makes results through an identifier of the module's own store.
    IdentificationSession(TDBModule &module, TChromModule &chrom, const Identifier &identifier,
                          QObject *parent = nullptr);
    IdentificationSession(TDBModule &module, TChromModule &chrom, QObject *parent = nullptr);
    ~IdentificationSession() override;

    // The catalogue as results name it: a server's address without its
    // password, a file's path as given.
    static QString shownLocation(const TDBModule &module);

    IdentificationSession(const IdentificationSession &) = delete;
    IdentificationSession &operator=(const IdentificationSession &) = delete;

    TDBModule &module() const { return m_module; }
    TChromModule &chromatogram() const { return m_chrom; }

    // --- Loading -------------------------------------------------------------
    // Reads a chromatogram with its embedded method, the signal only when
    // asked, for concentration source concNumber (1-4), which holds from now
    // on even when the file cannot be used. A usable file becomes the
    // session's chromatogram: the comparison table takes its components and
    // groups, the sample and operator texts come from it (the conclusion
    // stays), and from now on a change of the current grade compares that
    // grade. A file that cannot be used leaves the results as they were.
    ChromLoad load(const QString &file, int concNumber, bool withSignal);
    // The same for a chromatogram the chromatogram module has just read, and
    // read well (a batch reads its files itself).
    void take(int concNumber);
    // Reads a method file; its names become the method's names, against which
    // the next comparison judges what is known to the method. Throws
    // ChromFileError when the file cannot be opened.
    ChromLoad loadMethod(const QString &file);
    // The source of the concentrations compared (1-4).
    int concNumber() const { return m_concNumber; }
    // A chromatogram was taken: there are results to show and print.
    bool hasChromatogram() const { return m_hasChromatogram; }
    // Names of the components and of the groups of the method last read.
    const QStringList &methodComponents() const { return m_methodComponents; }
    const QStringList &methodGroups() const { return m_methodGroups; }

    // --- Identification ------------------------------------------------------
    // Compares the chromatogram with every grade of the current type into the
    // result table; the grades' display and the comparison on a change of
    // grade are held meanwhile and come back also after a failure. Returns
    // the closest grade, which the session keeps. Throws CatalogueError.
    int identify();
    // Reads the current grade's lists again, which compares it (as a change of
    // grade does) and announces comparisonChanged().
    void followCurrentGrade();
    // Compares the current grade with the chromatogram (the comparison rows);
    // true when it matches. Throws CatalogueError.
    bool compareCurrentGrade(double *deviation = nullptr);
    // Reads the grades of the current type once, for compareWithHeldGrades():
    // a batch of chromatograms compared against one reading.
    void holdGrades();
    // The same for the grades of the type with the key, read in one view of
    // the catalogue; moves no cursor. Throws CatalogueError.
    void holdGradesOf(int typeKey);
    // Compares the chromatogram taken last with the grades held, moving no
    // cursor; visit sees every grade. Returns the closest grade, kept.
    int compareWithHeldGrades(const GradeComparison::GradeVisitor &visit = {});
    // The grades held for compareWithHeldGrades().
    const GradeSet &heldGrades() const;
    // Reads the grades of every type of the catalogue once, for
    // compareWithHeldType(): a batch that compares each chromatogram with
    // every type. Returns the types' names in the order of the types list,
    // all read in one view of the catalogue; moves no cursor. Throws
    // CatalogueError.
    QStringList holdEveryType();
    // Compares the chromatogram taken last with the grades of the type held
    // at index (of holdEveryType()), the method's names worked out against
    // that type's grades once per method; moves no cursor. Returns the
    // closest grade, kept.
    int compareWithHeldType(std::size_t index, const GradeComparison::GradeVisitor &visit = {});
    const GradeSet &heldTypeGrades(std::size_t index) const;
    // Record number (1-based) in the result table of the grade with the
    // smallest deviation after the last identification; NoGrade for none.
    int closestGrade() const { return m_closestGrade; }

    // --- The result and whether it still holds -------------------------------
    // The last identification (identify()); empty before the first. Only the
    // session makes it; the grids, chart and reports read it.
    const IdentificationResult &result() const { return m_result; }
    // The facts of the chromatogram last opened (load()).
    const IdentifiedChromatogram &chromatogramFacts() const { return m_chromFacts; }
    // Reads the catalogue's revision (one row) and, when it moved since the
    // last check, announces revisionMoved(). Called on the catalogue's change
    // signals (coalesced to one read per pass of the event loop), and by the
    // window on activation and before printing. A catalogue that cannot be
    // read leaves the revision known as it was. Returns the revision known.
    std::optional<qint64> checkRevision();
    // The revision the last check read.
    std::optional<qint64> knownRevision() const { return m_knownRevision; }
    // The result no longer says what the catalogue and the chosen type say:
    // the revision moved on since it was computed, or another type is chosen.
    bool isStale() const;
    // The banner the result pages show while isStale(); empty otherwise.
    QString staleText() const;

    // --- Reports -------------------------------------------------------------
    const ReportTexts &reportTexts() const { return m_texts; }
    void setReportTexts(const ReportTexts &texts) { m_texts = texts; }
    // Hands the texts (each line followed by a line break, as printed) and the
    // closest grade to the print functions, before a result or comparison
    // report is prepared: the reports print what the session holds.
    void prepareReports(PrintReports &printing) const;

signals:
    // The comparison rows were made again for the current grade.
    void comparisonChanged();
    // The comparison that follows a change of grade failed; the results are
    // those of before.
    void comparisonFailed(const VelmarError &error);
    // The catalogue's revision moved from before to now (another program's
    // commit, or an edit made here): its lists are to be read again.
    void revisionMoved(std::optional<qint64> before, std::optional<qint64> now);
    // isStale() or staleText() may have changed: a new result, a new
    // revision, another type.
    void stalenessChanged();

private:
    // Listens to the module: a change of grade, a re-read list, a change of type.
    void followModule();
    void takeMethodNames();
    void gradeScrolled();
    void scheduleRevisionCheck();
    int currentTypeKey() const;

    TDBModule &m_module;
    TChromModule &m_chrom;
    std::optional<Identifier> m_ownIdentifier; // when none was given
    const Identifier &m_identifier;
    int m_concNumber = 1;
    bool m_hasChromatogram = false;
    int m_closestGrade = NoGrade;
    QStringList m_methodComponents;
    QStringList m_methodGroups;
    ReportTexts m_texts;
    IdentifiedChromatogram m_chromFacts;
    IdentificationResult m_result;
    std::optional<qint64> m_knownRevision;
    bool m_checkScheduled = false;

    // The grades of every type, each with the chromatogram as named for them.
    struct HeldType {
        BatchIdentifier batch;
        InMixTable inMix;
        MethodNames method;
    };
    std::vector<HeldType> m_heldTypes;
};
