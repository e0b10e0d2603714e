#include "datamemo.h"

#include "solidframe.h"

#include "catalogueerror.h"
#include "tresultset.h"

DataMemo::DataMemo(TDBModule &module, TDBModule::Page page, const QString &field, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_module(module)
    , m_page(page)
    , m_set(module.PageTable(page))
    , m_field(field)
{
    useSolidFrame(this);
    connect(&m_set, &TResultSet::afterScroll, this, &DataMemo::refresh);
    connect(&m_set, &TResultSet::dataReset, this, &DataMemo::refresh);
    connect(&m_set, &TResultSet::displayRefreshNeeded, this, &DataMemo::refresh);
    connect(&m_set, &TResultSet::rowChanged, this, [this](int row) {
        if (row == m_set.currentRow())
            refresh();
    });
    connect(this, &QPlainTextEdit::textChanged, this, &DataMemo::storeText);
    refresh();
}

void DataMemo::refresh()
{
    // While the table's controls are suspended (its rows are being walked
    // through) the memo waits for the refresh that ends the suspension.
    if (m_set.controlsDisabled())
        return;
    const bool hasRow = m_set.isActive() && !m_set.isEmpty() && m_set.hasField(m_field);
    const QString text = hasRow ? m_set.asString(m_field) : QString();
    setEnabled(hasRow);
    // The text the user is typing is already the field's: leave the cursor be.
    if (text == toPlainText())
        return;
    m_loading = true;
    setPlainText(text);
    m_loading = false;
}

void DataMemo::storeText()
{
    if (m_loading || !m_set.isActive() || m_set.isEmpty())
        return;
    try {
        m_loading = true; // the row's change notice comes back here
        m_module.SetPageField(m_page, m_field, toPlainText());
        m_loading = false;
    } catch (const CatalogueError &) {
        m_loading = false;
        refresh();
    }
}
