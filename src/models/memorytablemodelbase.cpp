/*
 * Serves a memory table's rows to views as read-only cells: subclasses give the row count and each
 * value, this class adds formats, check states, alignment, colours and titles. m_rowCount is the
 * count the views were last told and changes only in tableChanged, so every read is bounded by it.
 */
#include "memorytablemodelbase.h"

#include <QBrush>

MemoryTableModelBase::MemoryTableModelBase(QList<ColumnFormat> formats, QObject *parent)
    : QAbstractTableModel(parent)
    , m_formats(std::move(formats))
{
}

void MemoryTableModelBase::tableChanged()
{
    // The table tells after the change; the count the views know is kept
    // until the reset, so they never read past it.
    beginResetModel();
    // Read between the two reset calls, so the views learn the new count only with endResetModel.
    m_rowCount = tableRowCount();
    endResetModel();
}

void MemoryTableModelBase::setCellColours(CellColourFunction colours)
{
    m_colours = std::move(colours);
    // With no rows or no columns there is no valid range to report; otherwise one dataChanged over
    // the whole table, naming only the colour and font roles, makes the views repaint.
    if (m_rowCount > 0 && !m_formats.isEmpty())
        emit dataChanged(index(0, 0), index(m_rowCount - 1, int(m_formats.size()) - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole, Qt::FontRole});
}

int MemoryTableModelBase::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int MemoryTableModelBase::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_formats.size());
}

Qt::ItemFlags MemoryTableModelBase::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QVariant MemoryTableModelBase::data(const QModelIndex &index, int role) const
{
    // Bounded by the count the views know, not by the table's current size.
    if (!index.isValid() || index.row() >= m_rowCount || index.column() >= m_formats.size())
        return QVariant();
    const ColumnFormat &format = m_formats.at(index.column());
    const bool checkBox = format.kind == CellFormat::Kind::CheckBox;
    switch (role) {
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
        return cellColourRole(m_colours, index.row(), index.column(), role);
    case Qt::FontRole:
        return cellFontRole(m_colours, index.row(), index.column());
    case Qt::TextAlignmentRole:
        return CellFormat::alignment(format.kind);
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::CheckStateRole:
        break;
    default:
        return QVariant();
    }

    // While the table's display is suspended it may hold fewer rows than shown.
    if (index.row() >= tableRowCount())
        return QVariant();
    // The 1-based position is written, so row 0 shows "1"; such a column has no check state.
    if (format.kind == CellFormat::Kind::RowNumber)
        return role == Qt::CheckStateRole ? QVariant() : QVariant(QString::number(index.row() + 1));
    const QVariant value = tableValue(index.row(), index.column());
    if (role == Qt::CheckStateRole) {
        if (!checkBox)
            return QVariant();
        return int(CellFormat::isChecked(value) ? Qt::Checked : Qt::Unchecked);
    }
    // A check-box column has no display text; its edit value is the flag as a bool.
    if (checkBox)
        return role == Qt::EditRole ? QVariant(CellFormat::isChecked(value)) : QVariant();
    return CellFormat::displayText(value, format.kind, format.decimals);
}

QVariant MemoryTableModelBase::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0
        || section >= m_formats.size())
        return QVariant();
    QString title = m_formats.at(section).title;
    // "A|B" becomes "A" above "B"; only the display role gets a title.
    return title.replace(QLatin1Char('|'), QLatin1Char('\n'));
}
