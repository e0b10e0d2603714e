#pragma once

#include "displayformat.h"
#include "reportpicture.h"
#include "reportstyle.h"

#include <QColor>
#include <QImage>
#include <QMap>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

class ReportDataset;

// One object of a band: a text cell, a gradient bar or a picture. Positions
// are in report units inside the band.
struct ReportCell {
    enum class Kind { Text, Gradient, Picture };

    Kind kind = Kind::Text;
    QString name; // named objects are found by it (ProbaMemo, Picture1)
    QRectF rect;
    CellStyle style;

    // Text: bracketed expressions ([Alias."Field"], [Line], [DATE], ...) are
    // evaluated unless literal is set; a text put in by code from the user is
    // literal and prints exactly as typed.
    QString text;
    bool literal = false;
    DisplayFormat format;
    bool grow = false;       // taller to fit its text
    bool growToBand = false; // as tall as the band once the band has grown
    bool widthFollowsText = false;

    // Gradient: top edge colour to bottom edge colour.
    QColor topColor;
    QColor bottomColor;

    // Picture: drawn at one unit per pixel; none leaves the frame blank.
    ReportPictureRef picture;
};

// A band: a strip of cells across the page. A data band prints once per row of
// its dataset in the dataset's range (once when it has no dataset), its header
// before its first row, its details after each row, and its footer after its
// last row.
struct ReportBand {
    QString name;
    double height = 0;
    std::vector<ReportCell> cells;

    ReportDataset *dataset = nullptr;
    bool stretch = false;                // grows with its growing cells
    bool allowSplit = false;             // may continue on the next page
    bool startNewPageAfterFirst = false; // every row after the first on a new page

    std::unique_ptr<ReportBand> header; // before the first row; none for no rows
    std::unique_ptr<ReportBand> footer; // after the last row
    std::vector<std::unique_ptr<ReportBand>> details;

    ReportCell &addCell(ReportCell cell)
    {
        cells.push_back(std::move(cell));
        return cells.back();
    }
    ReportBand &addDetail(std::unique_ptr<ReportBand> band)
    {
        details.push_back(std::move(band));
        return *details.back();
    }
};

// A report template: page, title band, page footer and the bands in printing
// order, with the report's variables.
class ReportTemplate
{
public:
    QString name;
    QSizeF pageSize;
    QMarginsF margins;

    std::unique_ptr<ReportBand> title;      // once, at the top of the first page
    std::unique_ptr<ReportBand> pageFooter; // at the bottom of every page
    std::vector<std::unique_ptr<ReportBand>> bands;

    // Report variables: [Name] prints the value as text, never evaluated.
    QMap<QString, QString> variables;

    // Datasets the texts name that no band walks (a grade named in a title).
    std::vector<ReportDataset *> datasets;

    double usableWidth() const { return pageSize.width() - margins.left() - margins.right(); }

    ReportBand &addBand(std::unique_ptr<ReportBand> band)
    {
        bands.push_back(std::move(band));
        return *bands.back();
    }

    // The cell named name in any band; nullptr when there is none.
    ReportCell *findObject(const QString &name);

    // Every font family the template's cells name.
    QStringList fontFamilies() const;
};
