#pragma once

#include "preparedreport.h"
#include "reportstyle.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

// Lays text out on a fixed device of ReportUnits::LayoutDpi: where lines
// break and how tall a text is are decided here once, in report units, so the
// previewer, the printer, PDF and pictures all break lines alike although text
// widths differ a little between resolutions.
class TextLayouter
{
public:
    struct Block {
        std::vector<QString> lines;
        std::vector<double> widths; // natural width of each line, units
        double lineHeight = 0;      // font height plus the style's line spacing
        double ascent = 0;
        double fontHeight = 0;

        // Height of the text with the style's top and bottom gaps.
        double height(const CellStyle &style) const;
    };

    TextLayouter();
    ~TextLayouter();

    // The returned block stays valid as long as the layouter lives.
    // Breaks text into lines that fit width minus the style's gaps: at line
    // breaks, between words, and inside a word longer than a line.
    const Block &layout(const QString &text, const CellStyle &style, double width);

    // Natural width of a one-line text, units.
    double textWidth(const QString &text, const ReportFont &font);

    // The lines of block placed in a cell rect by the style's alignment:
    // lines first..first+count-1, the first of them at the top of the text.
    static std::vector<PreparedLine> place(const Block &block, const CellStyle &style,
                                           const QRectF &rect, int first, int count);

private:
    struct FontEntry {
        int id = 0;
        QFont font;
        double ascent = 0;
        double height = 0;
    };
    FontEntry &fontFor(const ReportFont &font);

    QImage m_device; // the layout device, LayoutDpi
    // Node-based maps: a laid-out band keeps pointers to its blocks while
    // more texts are laid out.
    std::unordered_map<QString, FontEntry> m_fonts;
    ReportFont m_lastFont;
    FontEntry *m_lastEntry = nullptr;
    QString m_key; // reused for every lookup
    std::unordered_map<QString, Block> m_cache;
};
