#pragma once

#include "tdbmodule.h"

#include <QPlainTextEdit>

// A multi-line editor bound to one text field of a page's current row. It
// shows the field and follows the current row; what the user types goes into
// the row's edit buffer (through the module's page operation) and is stored
// with the row (when the row is left, the page changes or the window closes).
class DataMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    DataMemo(TDBModule &module, TDBModule::Page page, const QString &field,
             QWidget *parent = nullptr);

    void refresh();

private:
    void storeText();

    TDBModule &m_module;
    TDBModule::Page m_page;
    const TResultSet &m_set;
    QString m_field;
    bool m_loading = false;
};
