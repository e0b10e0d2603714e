#pragma once

#include <QLabel>

class TResultSet;

// A label that shows one field of a table's current row and follows it.
class DataFieldLabel : public QLabel
{
    Q_OBJECT

public:
    DataFieldLabel(const TResultSet &set, const QString &field, QWidget *parent = nullptr);

    void refresh();

private:
    const TResultSet &m_set;
    QString m_field;
};
