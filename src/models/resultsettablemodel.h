#pragma once

#include "cellcolours.h"
#include "cellformat.h"
#include "tresultset.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>

// A table model over a TResultSet, for the catalogue grids. Each model column is
// one field of the result set, chosen by name, with its title. Rows are the
// result set's rows; the row being appended is shown with its edit buffer.
//
// The model follows the result set's notifications: a re-read is a model reset,
// append() and the cancel of an appended row insert and remove one row, edits
// change one row, and the end of a display suspension (disableControls) is one
// reset. While the result set's display is suspended the model keeps the row
// count its views know, so they never see rows come and go unannounced.
//
// The model reads the result set and never changes it itself: it moves the
// current row and sets values through the two operations of its Editing,
// which the set's owner gives (the database module's page operations).
// setData() makes the row current (which brings a pending edit of another row
// back to browsing) and sets the value; the result set posts when the current
// row moves on. Without Editing the model only shows the rows. A column is editable when
// the result set may write its field and the model's read-only switch for it is
// off: text and number cells are ItemIsEditable, check boxes
// ItemIsUserCheckable. A database failure met on the way is reported through
// errorOccurred, never thrown into the view.
class ResultSetTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column {
        // The result set's field, by name (letter case ignored); a RowNumber
        // column shows the record number whatever its field.
        QString field;
        // Heading; a "|" splits a two-line title ("Концентрация|Минимал.") and
        // is shown as a line break.
        QString title;
        CellFormat::Kind kind = CellFormat::Kind::Text;
        int decimals = 7; // for CellFormat::Kind::Fixed
    };

    // How the model changes the result set: makes a row (1-based) current, as
    // TResultSet::setRecNo; gives the current row's field a value, as
    // TResultSet::setValue. Either may throw CatalogueError.
    struct Editing {
        std::function<bool(int recNo)> moveTo;
        std::function<void(const QString &field, const QVariant &value)> setValue;
    };

    // The result set must outlive the model or be destroyed first (the model
    // then shows no rows).
    ResultSetTableModel(const TResultSet &resultSet, Editing editing, QList<Column> columns,
                        QObject *parent = nullptr);

    const TResultSet *resultSet() const { return m_set; }
    const QList<Column> &columns() const { return m_columns; }
    // Model column of a field, -1 when the model does not show it.
    int columnOf(const QString &field) const;

    // The per-column read-only switch of the window (off for every column at
    // first). A read-only column is never editable.
    void setColumnReadOnly(int column, bool readOnly);
    bool isColumnReadOnly(int column) const;
    void setAllColumnsReadOnly(bool readOnly);

    // Background and foreground of every cell (Qt::BackgroundRole and
    // Qt::ForegroundRole); none by default.
    void setCellColours(CellColourFunction colours);

    // The result set's current row (0-based, -1 when empty).
    int currentRow() const;
    // Makes the row current (TResultSet::setRecNo); the current row itself is
    // a no-op that keeps a pending edit. False when the move was refused (the
    // row is out of range, or the post of a pending edit was refused) or failed
    // in the database (errorOccurred); currentRowChanged then names the row
    // that is current, so a view can put its selection back.
    bool setCurrentRow(int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // DisplayRole: the text (numbers with the decimal comma; nothing for check
    // boxes). EditRole: the text to edit, or a bool for check boxes.
    // CheckStateRole: for check-box columns. TextAlignmentRole: numbers right.
    // BackgroundRole / ForegroundRole: from the cell colour function.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Horizontal: the title, "|" turned into a line break. Vertical: "*" on
    // the current row while it is being edited or appended, else empty.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // EditRole (or DisplayRole) text for text and number columns (numbers
    // accept "," and "."; an empty text clears the value), CheckStateRole for
    // check boxes. False when the value cannot be parsed, the column is not
    // editable, or the row cannot be made current.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // The result set's current row changed (also after a reset, and after a
    // refused setCurrentRow, with the row that stayed current).
    void currentRowChanged(int row);
    // A move or an edit started from the model failed in the database (a
    // result set without a post-error handler, or a re-read of the selection
    // chain). The model does not throw into the view; the window shows this
    // as it shows any database error, with the detail (the server's or the
    // driver's own words) where there is one.
    void errorOccurred(const QString &message, const QString &detail);

private:
    void connectResultSet();
    void resolveFields();
    int fieldIndex(int column) const;
    bool isEditable(int column) const;
    void beginReset();
    void endReset();
    void refreshAll();
    void markRowHeader(int row);
    void markRowNumbers();
    QString rowNumberText(int row) const;
    void onCurrentChanged(int row);
    void onRowChanged(int row);
    void onResultSetDestroyed();
    template <typename Action> bool guarded(Action action);
    QVariant storedValue(const Column &column, const QVariant &value, int role, bool &ok) const;

    QPointer<const TResultSet> m_set;
    Editing m_editing;
    QList<Column> m_columns;
    QVector<int> m_fieldIndexes; // result-set column of each model column, or -1
    QVector<bool> m_readOnly;
    CellColourFunction m_colours;
    int m_rowCount = 0;   // what the views were told
    int m_markedRow = -1; // the row whose header was last shown as current
    bool m_resetting = false;
};
