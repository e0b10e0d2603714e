#pragma once

#include "reporttemplate.h"

#include <memory>

class ReportDataset;

// Cells and the blocks the three report layouts share: the title strip, the
// page footer, the comparison list, the sample line, the conclusion and the
// operator block.
namespace ReportBlocks {

// A text cell in a style, with the gap between its edges and its text.
ReportCell cell(const CellStyle &style, double left, double top, double width, double height,
                const QString &text, double gapX = 2);
ReportCell header(double left, double top, double width, double height, const QString &text,
                  double gapX = 2);
ReportCell value(double left, double top, double width, double height, const QString &text,
                 double gapX = 2);

ReportCell &leftAligned(ReportCell &cell);
ReportCell &centred(ReportCell &cell);
ReportCell &vCentred(ReportCell &cell);

std::unique_ptr<ReportBand> band(double height, ReportDataset *dataset = nullptr);

// The gradient bar, the program's name and the date and time of preparing.
void addTitleStrip(ReportBand &title);
// Date, time and page of pages, right-aligned across the page; with
// withCatalogue, the catalogue and its revision in small text on the left
// ("Каталог: [Catalogue]"); with withFacts, above the strip in small text the
// facts that tie a result to what it was computed from ("[ResultFacts]").
std::unique_ptr<ReportBand> pageFooter(double width, bool withCatalogue = false,
                                       bool withFacts = false);
// Header and one row per compared demand; rows grow with their tallest cell
// when growRows.
std::unique_ptr<ReportBand> comparisonList(ReportDataset &inDB, double rowHeight, bool growRows);
// "Проба" and the sample text (ProbaMemo).
std::unique_ptr<ReportBand> sampleLine(ReportDataset &probe);
// "Заключение" and the conclusion text (EndingMemo).
std::unique_ptr<ReportBand> conclusion(ReportDataset &ending, double width);
// Operator's name and the signature line.
std::unique_ptr<ReportBand> operatorBlock(ReportDataset &operatorName);
// The concentration graph (Picture1), framed, at its own size.
std::unique_ptr<ReportBand> graph(ReportDataset &concGraph, double height, double top);

} // namespace ReportBlocks
