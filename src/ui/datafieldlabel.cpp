#include "datafieldlabel.h"

#include "tresultset.h"

DataFieldLabel::DataFieldLabel(const TResultSet &set, const QString &field, QWidget *parent)
    : QLabel(parent)
    , m_set(set)
    , m_field(field)
{
    setTextFormat(Qt::PlainText);
    connect(&m_set, &TResultSet::afterScroll, this, &DataFieldLabel::refresh);
    connect(&m_set, &TResultSet::dataReset, this, &DataFieldLabel::refresh);
    connect(&m_set, &TResultSet::displayRefreshNeeded, this, &DataFieldLabel::refresh);
    connect(&m_set, &TResultSet::rowChanged, this, [this](int row) {
        if (row == m_set.currentRow())
            refresh();
    });
    refresh();
}

void DataFieldLabel::refresh()
{
    // While the table's controls are suspended (its rows are being walked
    // through) the label waits for the refresh that ends the suspension.
    if (m_set.controlsDisabled())
        return;
    if (!m_set.isActive() || m_set.isEmpty() || !m_set.hasField(m_field))
        setText(QString());
    else
        setText(m_set.asString(m_field));
}
