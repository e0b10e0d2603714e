#pragma once

#include "dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>

// Dialogs for tests: records every box that would have been shown and answers
// questions from queues filled by the test.
//
// A box the test did not expect fails the running test at once, with its text:
// a message box (warning, error, information) must be announced with expect()
// (or allow()) before it is shown, and a question, input box or file dialog
// needs an answer in its queue (false, nothing or an empty path answer
// "Cancel"). So a test cannot pass while the code under test shows a box
// nobody looked at.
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

    // Announces one message box of this kind; with a text, only a box with
    // exactly that text matches. Each announcement admits one box.
    void expect(Kind kind, const QString &text = QString());
    // Admits at most one such box without demanding it: for damaged input
    // whose exact outcome the test leaves open.
    void allow(Kind kind, const QString &text = QString());
    // Boxes announced with expect() that have not been shown (yet).
    int pendingExpectations() const;

    QQueue<bool> confirmAnswers;
    QQueue<std::optional<QString>> inputAnswers;
    QQueue<QString> fileAnswers;

    QList<Shown> shown;
    // The names the save dialogs proposed, in order.
    QStringList proposedPaths;
    // Boxes that failed the test because nobody expected them.
    QList<Shown> unexpected;

    // Texts of the boxes of one kind, in the order shown.
    QStringList texts(Kind kind) const;
    // Details of the errors shown, in order.
    QStringList errorDetails() const;
    // Forgets what was shown, announced and queued.
    void clear();

private:
    void showMessage(Kind kind, const QString &text, const QString &detail = QString());
    void failUnexpected(Kind kind, const QString &text);
    template <typename Queue>
    typename Queue::value_type answer(Queue &queue, Kind kind, const QString &text,
                                      typename Queue::value_type cancel);

    struct Admitted {
        Kind kind;
        QString text; // null: any text
        bool required;
    };
    QList<Admitted> m_admitted;
};
