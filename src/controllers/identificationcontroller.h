#pragma once

#include "identificationsession.h"
#include "nearmiss.h"

#include <QObject>

class Dialogs;

// The window's identification commands over the identification session:
// opening a chromatogram or a method, identifying, comparing the current
// grade, going to the grade of a result. Every failure is shown through
// Dialogs here; the window only wires its widgets to these and redraws. The
// report commands are the PrintController's, over the same session, which
// the program's start-up builds and hands to both.
class IdentificationController : public QObject
{
    Q_OBJECT

public:
    IdentificationController(IdentificationSession &session, Dialogs &dialogs,
                             QObject *parent = nullptr);

    IdentificationSession &session() { return m_session; }
    const IdentificationSession &session() const { return m_session; }
    // The chromatogram opened last (its file and analysis time, for the title
    // and the status bar).
    const TChromModule &chromatogram() const { return m_session.chromatogram(); }

    // Opens a chromatogram for a concentration source (the source holds even
    // when the file cannot be used). What the reader met is shown first; an
    // old format is said once more. True when its results were taken; a file
    // that cannot be used leaves the results shown as they were.
    bool openChromatogram(const QString &file, int concNumber);
    // Reads a method file; what went wrong is shown. The method's names are
    // the session's from now on.
    // True when the method was read and its names are the method's names now.
    bool openMethod(const QString &file);
    // Compares the chromatogram with every grade of the current type (the
    // closest grade is kept); a failure is shown.
    void identify();
    // Reads the current grade's lists again, comparing it; a failure is shown.
    void followCurrentGrade();
    // Compares the current grade again; a failure is shown.
    void compareCurrentGrade();
    // The grade of the current result row becomes the current grade; false
    // when there is no result.
    bool goToResultGrade();
    // The grade with this key becomes the current grade (a near grade of the
    // result page); false when it is no longer in the grade list.
    bool goToGrade(int mix);
    // The other types of the catalogue with a grade that matches the
    // chromatogram, read in one view of the catalogue; nothing when the
    // catalogue cannot be read (a hint beside the result, not a result).
    std::vector<NearMiss::FittingType> fittingTypes();
    // The type with this key becomes the current type; false when it is gone.
    bool goToType(int theme);
    // Record number (1-based) of the closest grade; IdentificationSession::NoGrade for none.
    int closestGrade() const { return m_session.closestGrade(); }

signals:
    // The comparison of the current grade was made again: redraw it.
    void comparisonChanged();

private:
    Dialogs &m_dialogs;
    IdentificationSession &m_session;
};
