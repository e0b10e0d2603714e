#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <functional>
#include <vector>

// A static, updatable result set over one catalogue connection: the statement's
// rows are read completely when it is opened (no SQL statement stays open between
// calls), and a current row moves over this snapshot. Rows that other statements
// change appear only after requery() or refresh().
//
// Editing works on the current row: edit() or append(), setValue(), then post()
// or cancel(). With an update target set, post() writes the changed columns as an
// UPDATE (by key) or INSERT with bound parameters; columns outside the target's
// writable list are read-only.
//
// afterScroll is emitted after every change of the current row, including open,
// requery and an empty result. The display notifications (dataReset, rowChanged,
// currentChanged) are held back while disableControls() is in force; the counter
// nests, and displayRefreshNeeded is emitted when it returns to zero.
class TResultSet : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    // Called when the database rejects a post, with the database's error text.
    // When set, the edit is cancelled after the call and post() returns false;
    // without it post() throws CatalogueError and the edit stays pending.
    using PostErrorHandler = std::function<void(TResultSet &, const QString &)>;

    TResultSet(const QString &connectionName, const QString &name, QObject *parent = nullptr);

    QString name() const { return m_name; }

    // Statement and parameters. setSql() replaces the text and rebuilds the
    // parameter list from its ":Name" markers (values are cleared).
    void setSql(const QString &sql);
    QString sql() const { return m_sql; }
    QStringList parameterNames() const;
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;

    // The table that posts are written to: key column and the writable columns.
    void setUpdateTarget(const QString &table, const QString &keyColumn,
                         const QStringList &writableColumns);
    bool isUpdatable() const { return !m_table.isEmpty(); }

    void setPostErrorHandler(PostErrorHandler handler) { m_postErrorHandler = std::move(handler); }

    // Opening runs the statement and makes the first row current. All throw
    // CatalogueError when the statement fails (the set is then closed).
    void open();
    void close();
    void requery(); // re-run with the current parameter values, first row current
    void refresh(); // re-run and stay on the row with the same key if it still exists
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // Navigation. A move first brings a pending edit back to browsing (post when
    // changed, cancel otherwise); it does not move when that post is rejected.
    bool first();
    bool last();
    bool next();
    bool prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recNo() const { return m_current + 1; } // 1-based; 0 when empty
    bool setRecNo(int recNo);
    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    int currentRow() const { return m_current; } // 0-based; -1 when empty

    // Makes the first row whose column equals the value current. Text is
    // compared exactly or ignoring letter case (Unicode); numbers numerically.
    bool locate(const QString &field, const QVariant &value,
                Qt::CaseSensitivity cs = Qt::CaseSensitive);

    // Columns of the statement, and values of the current row (the edit buffer
    // while editing). Names are looked up ignoring letter case; an unknown name
    // throws CatalogueError. Null reads as 0, false or an empty text.
    QStringList fieldNames() const { return m_fields; }
    int fieldIndex(const QString &field) const; // -1 when unknown
    bool hasField(const QString &field) const { return fieldIndex(field) >= 0; }
    QVariant value(const QString &field) const;
    int asInt(const QString &field) const;
    double asDouble(const QString &field) const;
    QString asString(const QString &field) const;
    bool asBool(const QString &field) const;
    bool isNull(const QString &field) const;

    // Any row of the snapshot without moving (the edit buffer for the row being
    // edited): for table models and for reading all rows in a loop.
    QVariant valueAt(int row, int column) const;
    QVariant valueAt(int row, const QString &field) const;

    // Editing. setValue() on a read-only or unknown column throws CatalogueError;
    // an empty text is stored as null (as a cleared grid cell is), so a required
    // column rejects it.
    void edit();
    // False when a pending edit could not be stored first: then no row is
    // appended and the current row is left as it is.
    bool append();
    void setValue(const QString &field, const QVariant &value);
    bool isModified() const { return !m_modified.isEmpty(); }
    bool post();
    void cancel();
    // Edit: post when something was changed, cancel otherwise. False when a post
    // was rejected.
    bool checkBrowseMode();

    // Display notifications.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

signals:
    void afterScroll();
    void dataReset();
    void rowChanged(int row);
    void currentChanged(int row);
    void displayRefreshNeeded();

private:
    using Row = QVector<QVariant>;

    void runStatement();
    void clearSnapshot(); // closed: no rows, no fields, no edit
    void setCurrent(int row, bool notifyScroll);
    int fieldIndexOrThrow(const QString &field) const;
    bool isWritable(int column) const;
    void postUpdate();
    void postInsert();
    void notifyReset();
    void notifyRow(int row);
    void notifyCurrent();

    QString m_connectionName;
    QString m_name;
    QString m_sql;
    QStringList m_paramNames;
    QVariantMap m_params; // keys in lower case

    QString m_table;
    QString m_keyColumn;
    QStringList m_writable;

    PostErrorHandler m_postErrorHandler;

    State m_state = State::Inactive;
    QStringList m_fields;
    std::vector<Row> m_rows;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;

    Row m_buffer;
    QSet<int> m_modified;
    int m_insertReturnRow = -1; // current row before append(), for cancel()

    int m_disableCount = 0;
};
