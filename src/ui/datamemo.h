#pragma once

#include <QPlainTextEdit>

class TResultSet;

// A multi-line editor bound to one text field of a table's current row. It
// shows the field and follows the current row; what the user types goes into
// the row's edit buffer and is stored with the row (when the row is left, the
// page changes or the window closes).
class DataMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    DataMemo(TResultSet &set, const QString &field, QWidget *parent = nullptr);

    void refresh();

private:
    void storeText();

    TResultSet &m_set;
    QString m_field;
    bool m_loading = false;
};
