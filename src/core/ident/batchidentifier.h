#pragma once

#include "chromidents.h"
#include "gradecomparison.h"
#include "identtables.h"
#include "methodnames.h"

#include <QByteArray>
#include <vector>

class TChromModule;

// Compares chromatograms with every grade of one type. Both the database
// module (LoadIdents, AllMixCompare) and the command-line tool's batches
// identify through it, so the window and the tool give the same results.
//
// The grades are read once (TypeGrades) and laid out for comparison. A
// chromatogram is taken as LoadIdents takes it: its identified components and
// groups become InMix rows named by its method. Chromatograms of a batch
// mostly share their method, so the method's names, and which names of the
// grades it knows, are worked out again only when the method changes; the
// rows are then matched to the grades' names through the method's entries
// instead of by their texts.
class BatchIdentifier
{
public:
    BatchIdentifier() = default;
    explicit BatchIdentifier(GradeSet grades);

    // The grades compared from now on.
    void setGrades(GradeSet grades);
    const GradeSet &grades() const { return m_grades; }

    // InMix rows of the chromatogram the module holds, with the concentration
    // chosen by concNumber (1 … 4, any other number the first), named by its
    // method without surrounding blanks; and the method's component and group
    // names.
    void load(const TChromModule &chrom, int concNumber, InMixTable &inMix, MethodNames &method);

    // Compares every grade with inMix, the names in method counting as known.
    // The matching grades go into results (cleared first) in the order of the
    // grades with their deviation, inDB gets the rows of the last grade;
    // visit, when given, sees every grade's rows and verdict. Returns the
    // 1-based row in results of the closest grade (the earliest of equal
    // ones), which becomes the current row, or NoClosestGrade when no grade matches.
    //
    // When inMix and method are still what load() gave them, names are matched
    // through the method's entries; otherwise by their texts. Both give the
    // same result.
    int compare(const InMixTable &inMix, const MethodNames &method, ResultMemoryTable &results,
                InDBTable &inDB, const GradeComparison::GradeVisitor &visit = {}) const;

private:
    // The grade's name number of every entry of the method, and which names
    // the method knows.
    void numberMethodEntries();
    bool asLoaded(const InMixTable &inMix, const MethodNames &method) const;

    GradeSet m_grades;

    // The method of the chromatogram loaded last.
    bool m_haveMethod = false;
    QByteArray m_methodKey; // its names as stored, to tell a change
    MethodNames m_method;
    ChromIdents::MethodEntryNames m_entryNames;
    std::vector<int> m_componentIds; // name number of each component entry, or -1
    std::vector<int> m_groupIds;     // the same for the group entries
    std::vector<char> m_known;       // per name number: the method knows it

    // Of the chromatogram loaded last: the method entry of each InMix row.
    std::vector<int> m_entryIndexes;
};
