#pragma once

#include "memorytable.h"

#include <QString>
#include <optional>

// The memory tables of the identification: what the chromatogram contains
// (InMix), the demands and verdicts of the grade compared last (InDB) and the
// matching grades of the current type (ResultTable). Column names follow the
// grids and reports that show them.

// Cuts text to a column width (in characters).
QString cutToWidth(const QString &text, int width);

// One component or group found in the chromatogram.
struct InMixRow {
    static constexpr int NameWidth = 100;

    int Number = 0;  // 1-based within its kind (components, then groups again from 1)
    QString Name;    // method name without surrounding blanks
    double Conc = 0; // concentration chosen by ConcNumber
    bool Group = false;

    void cutToWidths();
};

// One demand of the grade being compared: a component row or a ratio row.
struct InDBRow {
    static constexpr int NameWidth = 129;
    static constexpr int CompWidth = 64;
    static constexpr int GostNameWidth = 129;

    QString Name;    // component name, or dividend + "/" + divisor
    double Conc = 0; // measured concentration or ratio, 0 until compared
    double Min = 0;
    double Max = 0;
    bool CompYes = false;    // presence verdict
    bool CompInConc = false; // range verdict
    bool Divide = false;     // true for a ratio row
    QString Comp1;           // dividend of a ratio, empty for a component
    QString Comp2;           // divisor of a ratio, empty for a component
    QString GostName;
    std::optional<double> Average; // (Min + Max) / 2 for components, empty for ratios

    bool matches() const { return CompYes && CompInConc; }
    double averageValue() const { return Average.value_or(0.0); }
    void cutToWidths();
};

// One grade of the current type that matched.
struct ResultRow {
    static constexpr int MixNameWidth = 64;

    int Number = 0;           // "№": 1, 2, ... in the order the rows were added
    int MixNumber = 0;        // the grade's key Mixs.Mix
    QString MixName;          // "Наименование сорта"
    double ASS = 0;           // "СКО": root-mean-square deviation
    int MixNumberDisplay = 0; // "№ сорта": 1-based position in the grade list

    void cutToWidths();
};

// Record number (1-based) in the result table of the matching grade with the
// smallest deviation, as a comparison of every grade gives it; NoClosestGrade
// when no grade matched or nothing was compared yet. The one "none" of the
// closest grade wherever it is kept or handed on.
inline constexpr int NoClosestGrade = 0;

using InMixTable = MemoryTable<InMixRow>;
using InDBTable = MemoryTable<InDBRow>;

// The matching grades; append numbers the rows 1, 2, ... from the last clear.
class ResultMemoryTable : public MemoryTable<ResultRow>
{
public:
    void clear()
    {
        m_nextNumber = 1;
        MemoryTable<ResultRow>::clear();
    }
    ResultRow &append(ResultRow row)
    {
        row.Number = m_nextNumber++;
        return MemoryTable<ResultRow>::append(std::move(row));
    }

private:
    int m_nextNumber = 1;
};
