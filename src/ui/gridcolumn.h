#pragma once

#include "cellformat.h"

#include <QList>
#include <QString>

// One column of a catalogue grid: which field it shows, its heading, its
// designed width and how it is edited. A "|" in the title separates the upper
// and the lower line of a two-line heading; neighbouring columns with the same
// upper line share it.
struct GridColumn {
    // RowNumber shows the row's position in the table, never the stored key;
    // Number is shown and typed with the decimal comma; CheckBox is a ticked
    // box for a true flag.
    using Kind = CellFormat::Kind;
    enum class Editing {
        Never,
        Always,
        UserType, // editable only while the current type is a user type
    };

    QString field;
    QString title;
    int width = 64;     // designed width in pixels; also the weight when the grid stretches
    bool fixed = false; // keeps its width when the columns are fitted to the grid
    Kind kind = Kind::Text;
    Editing editing = Editing::Never;
    QString hint;
    bool pickList = false;         // offers the method's names in a drop-down list
    bool doubleClickSteps = false; // a double click puts the next name of the list
};

using GridColumns = QList<GridColumn>;

// The columns of the four catalogue grids.
namespace CatalogueGridColumns {
GridColumns themes();
GridColumns mixes();
GridColumns components();
GridColumns divides();
} // namespace CatalogueGridColumns
