#pragma once

#include "exportgrid.h"

#include <QHash>
#include <QString>
#include <vector>

// How a grid cell looks, as the spreadsheet and document formats style it:
// one style per distinct look.
struct CellLook {
    ReportFont font;
    CellStyle::HAlign hAlign = CellStyle::HAlign::Left;
    CellStyle::VAlign vAlign = CellStyle::VAlign::Top;
    QColor fill;
    ReportFrame frame;
    int decimals = -1; // a number with this many decimals; -1: text
    // The text has more than one line. A one-line text stays on one line in
    // a spreadsheet: a program that measures it a little wider than the page
    // did would otherwise break it and hide the rest under the row's height.
    bool wrap = false;

    static CellLook of(const GridCell &cell, int decimals = -1);
    QString key() const;
};

// The distinct looks in the order first used; ids count from 0.
class CellLooks
{
public:
    int id(const CellLook &look);
    const std::vector<CellLook> &all() const { return m_looks; }

private:
    QHash<QString, int> m_ids;
    std::vector<CellLook> m_looks;
};

// The thickness a spreadsheet gives a frame line: 1 thin, 2 medium, 3 thick.
int frameWeight(const ReportFrame &frame);
