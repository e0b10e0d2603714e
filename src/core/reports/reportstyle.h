#pragma once

#include <QColor>
#include <QString>

// How a cell looks: font, fill, frame, alignment and the gaps between its
// edges and its text. Sizes are in report units (1/96 inch).
struct ReportFont {
    QString family = QStringLiteral("Arial"); // as the layouts name it
    double size = 12;                         // character height in units
    bool bold = false;
    QColor color = Qt::black;

    bool operator==(const ReportFont &) const = default;
};

struct ReportFrame {
    enum Side { Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };
    int sides = 0;
    QColor color = Qt::black;
    double width = 0.5;
};

struct CellStyle {
    enum class HAlign { Left, Center, Right };
    enum class VAlign { Top, Center, Bottom };

    ReportFont font;
    QColor fill; // invalid: no fill
    ReportFrame frame;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    double gapX = 2; // left and right
    double gapY = 1; // top and bottom
    double lineSpacing = 2;
};

// The three styles of the report style sheet.
namespace ReportStyles {

// Light grey header cell, bold, grey frame; centred.
CellStyle valueHeader();
// White value cell, silver frame; left-aligned.
CellStyle value();
// Section heading without fill or frame.
CellStyle subTopicHeader();

} // namespace ReportStyles
