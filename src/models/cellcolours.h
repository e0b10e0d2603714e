#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QVariant>
#include <functional>

// The colours of one cell as the window chooses them (odd and even rows, rows
// switched off, the closest grade). An invalid colour leaves the view's own.
// A bold cell keeps its mark when the row is selected, where the selection's
// colours replace the cell's own.
struct CellColours {
    QColor background;
    QColor foreground;
    bool bold = false;
};

// Gives the colours of the cell at a model row and column. Without one, no
// cell has colours of its own.
using CellColourFunction = std::function<CellColours(int row, int column)>;

// The brush a model answers for Qt::BackgroundRole or Qt::ForegroundRole of a
// cell: the colour function's choice, or nothing for the view's own colour.
inline QVariant cellColourRole(const CellColourFunction &colours, int row, int column, int role)
{
    if (!colours)
        return QVariant();
    const CellColours cell = colours(row, column);
    const QColor &colour = role == Qt::BackgroundRole ? cell.background : cell.foreground;
    return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
}

// The font a model answers for Qt::FontRole of a cell: bold where the colour
// function says so (the view's own font otherwise).
inline QVariant cellFontRole(const CellColourFunction &colours, int row, int column)
{
    if (!colours || !colours(row, column).bold)
        return QVariant();
    QFont bold;
    bold.setBold(true);
    return bold;
}
