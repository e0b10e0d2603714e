/*
 * Presents a TResultSet as a flat Qt table whose columns are fields picked by name, and keeps its
 * own row count that changes only between the begin and end notifications it relays from the set.
 * Signals from the set drive resets, single-row inserts and removals, row repaints and the "*"
 * marker on the vertical header. If the set is destroyed, the model resets to zero rows. Reads go
 * through fieldIndex, which checks a cached field position against the field's name. Writes go
 * through setData: storedValue converts the value, Editing moveTo makes the row current, then
 * Editing setValue stores it. Each call into Editing runs inside guarded, so exceptions become
 * errorOccurred and a false result.
 */
#include "resultsettablemodel.h"

#include "catalogueerror.h"
#include "numberformat.h"

#include <QBrush>
#include <cmath>
#include <exception>

// m_readOnly is sized from m_columns in the initializer list, which works because m_columns is
// declared before it; every column starts with its read-only switch off.
ResultSetTableModel::ResultSetTableModel(const TResultSet &resultSet, Editing editing,
                                         QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_set(&resultSet)
    , m_editing(std::move(editing))
    , m_columns(std::move(columns))
    , m_readOnly(m_columns.size(), false)
{
    // The row count is read once here; after this it changes only in the handlers wired up by
    // connectResultSet.
    m_rowCount = resultSet.recordCount();
    resolveFields();
    connectResultSet();
}

// Each about-to signal opens the matching model operation and its partner signal closes it, so
// m_rowCount is always changed between a begin and its end, as attached views require.
void ResultSetTableModel::connectResultSet()
{
    const TResultSet *set = m_set;
    connect(set, &TResultSet::aboutToReset, this, &ResultSetTableModel::beginReset);
    connect(set, &TResultSet::dataReset, this, &ResultSetTableModel::endReset);
    connect(set, &TResultSet::displayRefreshNeeded, this, &ResultSetTableModel::refreshAll);
    connect(set, &TResultSet::aboutToInsertRow, this,
            [this](int row) { beginInsertRows(QModelIndex(), row, row); });
    connect(set, &TResultSet::rowInserted, this, [this](int) {
        ++m_rowCount;
        endInsertRows();
    });
    connect(set, &TResultSet::aboutToRemoveRow, this, [this](int row) {
        // Clearing the mark stops markRowHeader from later treating the row that slides into this
        // index as the previously marked one.
        if (m_markedRow == row)
            m_markedRow = -1;
        beginRemoveRows(QModelIndex(), row, row);
    });
    connect(set, &TResultSet::rowRemoved, this, [this](int) {
        --m_rowCount;
        endRemoveRows();
    });
    connect(set, &TResultSet::rowChanged, this, &ResultSetTableModel::onRowChanged);
    connect(set, &TResultSet::currentChanged, this, &ResultSetTableModel::onCurrentChanged);
    // Entering or leaving Edit or Insert changes both the header star and the "*" text of
    // row-number cells, so both are refreshed.
    connect(set, &TResultSet::stateChanged, this, [this] {
        markRowHeader(currentRow());
        markRowNumbers();
    });
    connect(set, &QObject::destroyed, this, &ResultSetTableModel::onResultSetDestroyed);
}

// --- Columns -----------------------------------------------------------------

void ResultSetTableModel::resolveFields()
{
    // With no set, every column maps to -1, so data() returns nothing and isEditable() refuses
    // every column.
    m_fieldIndexes.resize(m_columns.size());
    for (int column = 0; column < m_columns.size(); ++column)
        m_fieldIndexes[column] = m_set ? m_set->fieldIndex(m_columns.at(column).field) : -1;
}

// Example: the cache says field 3, but the set's field 3 now has another name; the cache is
// ignored and the field is looked up again by name, which may give -1.
int ResultSetTableModel::fieldIndex(int column) const
{
    if (!m_set || column < 0 || column >= m_columns.size())
        return -1;
    // The fields are resolved at every reset; a statement re-run while the
    // display was suspended may have other fields until the refresh.
    const int cached = m_fieldIndexes.value(column, -1);
    const QStringList fields = m_set->fieldNames();
    const QString &field = m_columns.at(column).field;
    if (cached >= 0 && cached < fields.size()
        && QString::compare(fields.at(cached), field, Qt::CaseInsensitive) == 0)
        return cached;
    return m_set->fieldIndex(field);
}

int ResultSetTableModel::columnOf(const QString &field) const
{
    // The first matching column wins, so a field listed twice resolves to its lower column.
    for (int column = 0; column < m_columns.size(); ++column) {
        if (QString::compare(m_columns.at(column).field, field, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

void ResultSetTableModel::setColumnReadOnly(int column, bool readOnly)
{
    if (column >= 0 && column < m_readOnly.size())
        m_readOnly[column] = readOnly;
}

bool ResultSetTableModel::isColumnReadOnly(int column) const
{
    // Columns outside the range count as read-only, so isEditable refuses them before it indexes
    // m_columns.
    return m_readOnly.value(column, true);
}

void ResultSetTableModel::setAllColumnsReadOnly(bool readOnly)
{
    m_readOnly.fill(readOnly);
}

void ResultSetTableModel::setCellColours(CellColourFunction colours)
{
    m_colours = std::move(colours);
    // The guard avoids building an index range from row or column -1; only the two colour roles
    // are reported as changed.
    if (m_rowCount > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rowCount - 1, int(m_columns.size()) - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole});
}

// --- Following the result set ------------------------------------------------

void ResultSetTableModel::beginReset()
{
    // A second begin is ignored, so refreshAll can open a reset after the set's aboutToReset
    // without nesting two of them.
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void ResultSetTableModel::endReset()
{
    if (!m_resetting)
        beginResetModel(); // never an end without a begin
    // Row count, marked row and field positions are all re-read before endResetModel, so views see
    // a consistent table when the reset completes.
    m_rowCount = m_set ? m_set->recordCount() : 0;
    m_markedRow = -1;
    resolveFields();
    m_resetting = false;
    endResetModel();
}

// The reset clears m_markedRow, and markRowHeader does nothing while resetting, so the star is
// restored only after endReset; currentRowChanged lets views select the current row again.
void ResultSetTableModel::refreshAll()
{
    beginReset();
    endReset();
    markRowHeader(currentRow());
    emit currentRowChanged(currentRow());
}

// Clearing the pointer between begin and end makes endReset report zero rows and map every column
// to -1.
void ResultSetTableModel::onResultSetDestroyed()
{
    beginReset();
    m_set = nullptr;
    endReset();
}

void ResultSetTableModel::onRowChanged(int row)
{
    // Rows beyond what the views were told about, or changes arriving mid-reset, are not reported.
    if (m_resetting || row < 0 || row >= m_rowCount || m_columns.isEmpty())
        return;
    emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void ResultSetTableModel::onCurrentChanged(int row)
{
    if (m_resetting)
        return;
    markRowHeader(row);
    emit currentRowChanged(row);
}

// At most one row carries the star: the current row while the set is in Edit or Insert. Example:
// m_markedRow is 4 and the set returns to browsing, so marked becomes -1 and header 4 is
// repainted; a repeated call with the same result emits nothing.
void ResultSetTableModel::markRowHeader(int row)
{
    if (m_resetting)
        return;
    const bool editing = m_set
                         && (m_set->state() == TResultSet::State::Edit
                             || m_set->state() == TResultSet::State::Insert);
    const int marked = editing && row >= 0 && row < m_rowCount ? row : -1;
    if (marked == m_markedRow)
        return;
    const int previous = m_markedRow;
    m_markedRow = marked;
    // The previous row may lie past the count after removals, so it is repainted only if it still
    // exists.
    if (previous >= 0 && previous < m_rowCount)
        emit headerDataChanged(Qt::Vertical, previous, previous);
    if (marked >= 0)
        emit headerDataChanged(Qt::Vertical, marked, marked);
}

// Whole RowNumber columns are repainted because in Insert every row shows "*", not only the
// current one.
void ResultSetTableModel::markRowNumbers()
{
    if (m_resetting || m_rowCount == 0)
        return;
    for (int column = 0; column < m_columns.size(); ++column) {
        if (m_columns.at(column).kind == CellFormat::Kind::RowNumber)
            emit dataChanged(index(0, column), index(m_rowCount - 1, column), {Qt::DisplayRole});
    }
}

// Callers must ensure m_set is set; data() checks it first. Example: row 0 while browsing gives
// "1".
QString ResultSetTableModel::rowNumberText(int row) const
{
    const TResultSet::State state = m_set->state();
    if (state == TResultSet::State::Insert
        || (state == TResultSet::State::Edit && row == m_set->currentRow()))
        return QStringLiteral("*");
    return QString::number(row + 1);
}

// --- Moving and editing ------------------------------------------------------

template <typename Action> bool ResultSetTableModel::guarded(Action action)
{
    // A CatalogueError or std::exception from the action becomes errorOccurred and a false result;
    // exceptions of other types are not caught.
    try {
        return action();
    } catch (const CatalogueError &error) {
        emit errorOccurred(error.message(), error.detail());
    } catch (const std::exception &error) {
        emit errorOccurred(QString::fromLocal8Bit(error.what()), QString());
    }
    return false;
}

int ResultSetTableModel::currentRow() const
{
    return m_set ? m_set->currentRow() : -1;
}

bool ResultSetTableModel::setCurrentRow(int row)
{
    // Asking for the row already current returns true without calling moveTo, so a pending edit on
    // that row stays open.
    if (m_set && row >= 0 && row == m_set->currentRow())
        return true;
    // moveTo takes 1-based record numbers, so model row 0 is record 1; with no moveTo operation
    // every move is refused.
    const bool moved = m_set && row >= 0 && row < m_set->recordCount() && m_editing.moveTo
                       && guarded([&] { return m_editing.moveTo(row + 1); });
    // After a refused or failed move, views are told which row is still current so they can put
    // their selection back.
    if (!moved)
        emit currentRowChanged(currentRow());
    return moved;
}

// ok separates a valid null result (a cleared cell) from a refusal, since both return an empty
// QVariant.
QVariant ResultSetTableModel::storedValue(const Column &column, const QVariant &value, int role,
                                          bool &ok) const
{
    ok = false;
    if (column.kind == CellFormat::Kind::CheckBox) {
        if (role == Qt::CheckStateRole) {
            ok = true;
            // Only exactly Qt::Checked stores true; every other check state stores false.
            return value.toInt() == int(Qt::Checked);
        }
        if (role == Qt::EditRole) {
            ok = true;
            return CellFormat::isChecked(value);
        }
        return QVariant();
    }
    if (role != Qt::EditRole && role != Qt::DisplayRole)
        return QVariant();
    if (column.kind == CellFormat::Kind::Text) {
        ok = true;
        return value.toString();
    }
    // Numbers: typed text with "," or ".", or a number given by code.
    std::optional<double> number;
    // Text is trimmed first, so a cell holding only spaces stores null; a non-text, non-null value
    // that converts to double is taken as it is.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) {
            ok = true; // a cleared cell stores null
            return QVariant();
        }
        number = NumberFormat::parse(text);
    } else if (value.canConvert<double>() && !value.isNull()) {
        number = value.toDouble();
    }
    if (!number)
        return QVariant();
    if (column.kind == CellFormat::Kind::Integer) {
        // Integers must be whole and at most 9.0e15 in magnitude before the cast to qlonglong.
        // Example: "12.5" is refused and "12" stores 12.
        if (*number != std::trunc(*number) || std::fabs(*number) > 9.0e15)
            return QVariant();
        ok = true;
        return qlonglong(*number);
    }
    ok = true;
    return *number;
}

// The value is converted before the row is moved, so a value that cannot be parsed leaves the
// current row where it was; a failed setValue returns false through guarded.
bool ResultSetTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || !isEditable(index.column()))
        return false;
    const Column &column = m_columns.at(index.column());
    bool ok = false;
    const QVariant stored = storedValue(column, value, role, ok);
    if (!ok || !setCurrentRow(index.row()))
        return false;
    return guarded([&] {
        m_editing.setValue(column.field, stored);
        return true;
    });
}

// --- Reading -----------------------------------------------------------------

int ResultSetTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no rows.
    return parent.isValid() ? 0 : m_rowCount;
}

int ResultSetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

bool ResultSetTableModel::isEditable(int column) const
{
    // Besides the read-only switch, a column needs a resolved field, a setValue operation and the
    // set's permission to write; field >= 0 also ensures m_set is not null.
    if (isColumnReadOnly(column) || m_columns.at(column).kind == CellFormat::Kind::RowNumber)
        return false;
    const int field = fieldIndex(column);
    return field >= 0 && m_editing.setValue && m_set->isColumnWritable(field);
}

Qt::ItemFlags ResultSetTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // A check box is toggled in place; it opens no editor.
    if (isEditable(index.column()))
        result |= m_columns.at(index.column()).kind == CellFormat::Kind::CheckBox
                      ? Qt::ItemIsUserCheckable
                      : Qt::ItemIsEditable;
    return result;
}

// Colour and alignment roles are answered before the recordCount check, so they still apply to
// rows the set does not hold at the moment.
QVariant ResultSetTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount || index.column() >= m_columns.size()
        || !m_set)
        return QVariant();
    const Column &column = m_columns.at(index.column());
    switch (role) {
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
        return cellColourRole(m_colours, index.row(), index.column(), role);
    case Qt::TextAlignmentRole:
        return CellFormat::alignment(column.kind);
    default:
        break;
    }

    // While the display is suspended the set may hold fewer rows than shown.
    if (index.row() >= m_set->recordCount())
        return QVariant();
    // A RowNumber column ignores its field and shows only the row text.
    if (column.kind == CellFormat::Kind::RowNumber)
        return role == Qt::DisplayRole || role == Qt::EditRole
                   ? QVariant(rowNumberText(index.row()))
                   : QVariant();
    const int field = fieldIndex(index.column());
    if (field < 0)
        return QVariant();
    const QVariant value = m_set->valueAt(index.row(), field);
    const bool checkBox = column.kind == CellFormat::Kind::CheckBox;
    switch (role) {
    // Check boxes show no text; their state is given only through CheckStateRole, and EditRole
    // gives a bool.
    case Qt::DisplayRole:
        return checkBox ? QVariant()
                        : QVariant(CellFormat::displayText(value, column.kind, column.decimals));
    case Qt::EditRole:
        if (checkBox)
            return CellFormat::isChecked(value);
        return CellFormat::displayText(value, column.kind, column.decimals);
    case Qt::CheckStateRole:
        if (!checkBox)
            return QVariant();
        return int(CellFormat::isChecked(value) ? Qt::Checked : Qt::Unchecked);
    default:
        return QVariant();
    }
}

QVariant ResultSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_columns.size())
            return QVariant();
        QString title = m_columns.at(section).title;
        // replace works on the local copy, so the stored title keeps its "|".
        return title.replace(QLatin1Char('|'), QLatin1Char('\n'));
    }
    if (section < 0 || section >= m_rowCount)
        return QVariant();
    // The vertical header never shows row numbers, only the edit star or an empty string.
    return section == m_markedRow ? QStringLiteral("*") : QString();
}
