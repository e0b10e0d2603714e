#pragma once

#include "serverreconnect.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class CatalogueError;
class CatalogueStore;
class QSqlDatabase;

// A static, updatable result set over one catalogue connection: the statement's
// rows are read completely when it is opened (no SQL statement stays open between
// calls), and a current row moves over this snapshot. Rows that other statements
// change appear only after requery() or refresh().
//
// Editing works on the current row: edit() or append(), setValue(), then post()
// or cancel(). With an update target set, post() writes the changed columns as an
// UPDATE (by key) or INSERT with bound parameters; columns outside the target's
// writable list are read-only. An UPDATE or a removeCurrent() changes the row
// only while it still holds the values this set read of the target's columns:
// a row another program changed meanwhile is refused (rowChanged), never
// written over, and its change is not lost. Moving, re-reading and appending first bring a
// pending edit back to browsing (checkBrowseMode), so an edit is never dropped
// silently.
//
// afterScroll is emitted after every change of the current row, including open,
// requery and an empty result; stateChanged after every change of state. The
// display notifications for table models come in pairs: aboutToReset/dataReset
// around every re-read, aboutToInsertRow/rowInserted around append(),
// aboutToRemoveRow/rowRemoved around the cancel of an appended row; rowChanged
// and currentChanged follow edits and moves. They are held back while
// disableControls() is in force; the counter nests, and displayRefreshNeeded is
// emitted when it returns to zero, after which a view re-reads everything. A
// pair is emitted whole or not at all.
class TResultSet : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    // Called when the database rejects a post, with the database's error.
    // When set, the edit is cancelled after the call and post() returns false;
    // without it post() throws CatalogueError and the edit stays pending.
    // An update that finds its row gone (another program deleted it) is
    // different, as is one that finds it changed by another program since it
    // was read: the edit is dropped and the set re-read (refresh()) before the
    // handler gets CatalogueError::rowGone() or rowChanged(), or before it is
    // thrown.
    using PostErrorHandler = std::function<void(TResultSet &, const CatalogueError &)>;

    // Asked when a read or a post failed, before anything else is done about
    // it: whether the connection to the server was lost and made again (the
    // read or the post is tried once more), is still lost, or was not lost
    // (the failure goes on as without a handler). A post that finds the
    // connection still lost keeps its edit pending, its values shown, and
    // returns false; a later requery() or refresh() then throws that failure
    // rather than drop the edit.
    using ConnectionHandler = std::function<ServerReconnect::Outcome(const CatalogueError &)>;

    TResultSet(const QString &connectionName, const QString &name, QObject *parent = nullptr);
    // Over the store's connection, for as long as the store lives.
    TResultSet(const CatalogueStore &store, const QString &name, QObject *parent = nullptr);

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
    // Whether setValue() may write the column (0-based, in fieldNames() order).
    bool isColumnWritable(int column) const;

    void setPostErrorHandler(PostErrorHandler handler) { m_postErrorHandler = std::move(handler); }
    void setConnectionHandler(ConnectionHandler handler)
    {
        m_connectionHandler = std::move(handler);
    }

    // Opening runs the statement and makes the first row current. All throw
    // CatalogueError when the statement fails (the set is then closed).
    //
    // requery() and refresh() first bring a pending edit back to browsing: a
    // changed edit is posted, an unchanged one cancelled. When the database
    // refuses that post, the post-error handler reports it, the row returns to
    // its stored values (an appended row goes away) and the re-read goes on.
    // Without a handler the CatalogueError is thrown before anything is re-read
    // and the edit stays pending.
    void open();
    void close();   // drops a pending edit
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
    // Makes row recNo current. True when it is current afterwards; the current
    // row itself is a no-op (a pending edit stays pending). False, with no move
    // and no afterScroll/currentChanged for the asked row, when recNo is out of
    // range, the set is closed, or the post of a pending edit was refused (the
    // refused edit is reverted, which a view sees as its own row change).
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
    // Deletes the current row from the update target, on the condition above.
    // Throws CatalogueError: rowChanged() or rowGone() when the row is no
    // longer as it was read (nothing is deleted then), the database's refusal
    // otherwise. The snapshot is left as it is: the caller re-reads it.
    void removeCurrent();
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
    void stateChanged(TResultSet::State state);

    // Display notifications (held back while controls are disabled).
    void aboutToReset();
    void dataReset();
    void aboutToInsertRow(int row);
    void rowInserted(int row);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentChanged(int row);
    void displayRefreshNeeded();

private:
    using Row = QVector<QVariant>;

    // Runs the statement into the snapshot, between aboutToReset and dataReset;
    // the state signal follows the pair.
    void reread();
    // reread(), once more when the connection handler made a lost connection again.
    void rereadReconnecting();
    // Throws the failure that left an edit pending (a lost connection) while
    // the edit is still pending.
    void throwIfEditKept() const;
    void runStatement();
    void clearSnapshot(); // closed: no rows, no fields, no edit
    void setCurrent(int row, bool notifyScroll);
    void setState(State state);
    int fieldIndexOrThrow(const QString &field) const;
    void postUpdate();
    void postInsert();
    // "Key=:Key__ AND A IS :Was__0 AND …" over the target's columns in this
    // set, with the values of the current row as read.
    QString unchangedCondition(const QSqlDatabase &db, QVariantMap &params);
    // The reason no row was changed: the row changed, or it is gone.
    CatalogueError conflictOf(const QSqlDatabase &db, const QVariant &key) const;
    // Reads the target's columns of the row with the key into the edit buffer.
    void readBack(const QSqlDatabase &db, const QVariant &key);
    // Runs change between the two signals of a pair, both only when the display
    // notifications are on at the start.
    template <typename Change>
    void notifyAround(void (TResultSet::*before)(), void (TResultSet::*after)(), Change change);
    template <typename Change>
    void notifyRowAround(void (TResultSet::*before)(int), void (TResultSet::*after)(int), int row,
                         Change change);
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
    QStringList m_targetColumns; // of the target table, lower case; read at the first write

    PostErrorHandler m_postErrorHandler;
    ConnectionHandler m_connectionHandler;
    // The failure of the post whose edit is kept pending (see ConnectionHandler).
    std::shared_ptr<CatalogueError> m_keptBecause;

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
