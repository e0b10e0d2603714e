#pragma once

#include "reportpicture.h"
#include "reportstyle.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

// A prepared report: pages of positioned items in report units (1/96 inch)
// from the page's top-left corner. Line breaks and text positions were
// measured once when the report was prepared; every output draws the same.
struct PreparedLine {
    QString text;
    QPointF baseline; // start of the line's baseline
};

struct PreparedItem {
    enum class Kind { Text, Gradient, Picture };

    Kind kind = Kind::Text;
    QRectF rect;
    QString name;            // the cell's name, for named objects
    bool pageFooter = false; // printed by the page footer band

    // Text and Picture: fill and frame.
    QColor fill; // invalid: none
    ReportFrame frame;

    // Text: the whole text and its laid-out lines.
    QString text;
    ReportFont font;
    // How the lines sit in the rect, for outputs that lay text out again
    // (document and spreadsheet cells).
    CellStyle::HAlign hAlign = CellStyle::HAlign::Left;
    CellStyle::VAlign vAlign = CellStyle::VAlign::Top;
    std::vector<PreparedLine> lines;

    // Gradient: from the top edge colour to the bottom edge colour.
    QColor topColor;
    QColor bottomColor;

    // Picture: drawn at one unit per pixel from rect's top-left corner. It is
    // kept as what it shows (a graph's data) and drawn when asked for.
    ReportPictureRef picture;

    // The picture as it is drawn (null: none), made anew at every call: a
    // reader that needs it twice keeps the copy.
    QImage image() const { return picture ? picture->image() : QImage(); }
};

struct PreparedPage {
    QSizeF size;
    std::vector<PreparedItem> items;
};

struct PreparedReport {
    std::vector<PreparedPage> pages;

    int pageCount() const { return int(pages.size()); }
};
