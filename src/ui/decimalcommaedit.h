#pragma once

#include <QLineEdit>

// A line editor for numbers: a typed full stop is entered as the decimal comma.
class DecimalCommaEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit DecimalCommaEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
