#pragma once

#include "dialogs.h"

class QWidget;

// Dialogs shown as Qt message boxes, input boxes and file dialogs.
class QtDialogs : public Dialogs
{
public:
    explicit QtDialogs(QWidget *parent = nullptr)
        : m_parent(parent)
    {
    }
    void setParent(QWidget *parent) { m_parent = parent; }

    using Dialogs::error;
    void warning(const QString &text) override;
    void error(const QString &text, const QString &detail) override;
    void information(const QString &text) override;
    bool confirm(const QString &text) override;
    std::optional<QString> input(const QString &caption, const QString &prompt,
                                 const QString &initial) override;
    QString openFile(const QString &caption, const QString &filter,
                     const QString &initial) override;
    QString saveFile(const QString &caption, const QString &filter,
                     const QString &initial) override;
    QString replaceFile(const QString &caption, const QString &filter,
                        const QString &initial) override;

private:
    QWidget *m_parent;
};
