#pragma once

#include <QColor>
#include <functional>

// The colours of one cell as the window chooses them (odd and even rows, rows
// switched off, the closest grade). An invalid colour leaves the view's own.
struct CellColours {
    QColor background;
    QColor foreground;
};

// Gives the colours of the cell at a model row and column. Without one, no
// cell has colours of its own.
using CellColourFunction = std::function<CellColours(int row, int column)>;
