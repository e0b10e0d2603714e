#pragma once

#include "dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>

// Dialogs for tests: records every box that would have been shown and answers
// questions from queues filled by the test. An empty queue answers "Cancel".
class ScriptedDialogs : public Dialogs
{
public:
    enum class Kind { Warning, Error, Information, Confirm, Input, OpenFile, SaveFile };
    struct Shown {
        Kind kind;
        QString text;
        QString detail = {}; // of an error
    };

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

    QQueue<bool> confirmAnswers;
    QQueue<std::optional<QString>> inputAnswers;
    QQueue<QString> fileAnswers;

    QList<Shown> shown;

    // Texts of the boxes of one kind, in the order shown.
    QStringList texts(Kind kind) const;
    // Details of the errors shown, in order.
    QStringList errorDetails() const;
    void clear() { shown.clear(); }
};
