#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The file formats a prepared report is exported to.
enum class ExportFormat {
    Pdf,
    Rtf,
    Html,
    Odt,
    Ods,
    SpreadsheetXml, // the Excel 2003 XML spreadsheet
    Xlsx,
    Bmp,
    Jpeg,
    Gif,
    Tiff,
};

// What the previewer and the command-line tool know of a format.
struct ExportFilter {
    ExportFormat format;
    QString caption;      // the entry of the previewer's export list
    QStringList suffixes; // file name endings without the dot, the usual one first
    QString proposedName; // the name the file dialog proposes
    bool pagePictures;    // one picture file per page

    // "Документ PDF (*.pdf)", for the file dialog.
    QString dialogFilter() const;
};

namespace ExportFormats {

// The eleven formats in the order of the export list.
const std::vector<ExportFilter> &all();

const ExportFilter &filter(ExportFormat format);

// The format a file name's ending stands for, ignoring letter case.
std::optional<ExportFormat> forFileName(const QString &fileName);

// The file of every page of a one-picture-per-page export: page 1 under the
// name given, page n under the name with "_n" before its ending.
QString pageFileName(const QString &fileName, int page);

} // namespace ExportFormats
