#pragma once

#include "velmarerror.h"

#include <QString>
#include <optional>

// Every message box, input box and file dialog of the program goes through this
// interface. The desktop program shows Qt dialogs, the command-line tool writes
// to stderr, and tests answer from a script. The core library only ever talks to
// this interface, never to a widget.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // Modal boxes with a single "OK" button.
    virtual void warning(const QString &text) = 0;
    // An error may carry a detail besides the system's text: what exactly went
    // wrong (the operating system's own message, where a file ends). The window
    // shows it as the box's details, the tool prints it after the text.
    virtual void error(const QString &text, const QString &detail) = 0;
    void error(const QString &text) { error(text, QString()); }
    virtual void information(const QString &text) = 0;

    // Presents an error of the core: an obsolete input file as a warning (its
    // message), anything else as an error box with the error's detail.
    void show(const VelmarError &problem)
    {
        if (problem.kind() == VelmarError::Kind::Obsolete)
            warning(problem.message());
        else
            error(problem.message(), problem.detail());
    }

    // "OK" and "Cancel"; true only on "OK".
    virtual bool confirm(const QString &text) = 0;

    // Input box: the edited text on "OK", nothing on "Cancel".
    virtual std::optional<QString> input(const QString &caption, const QString &prompt,
                                         const QString &initial) = 0;

    // File dialogs: the chosen path, or an empty string when the user cancelled.
    virtual QString openFile(const QString &caption, const QString &filter,
                             const QString &initial) = 0;
    virtual QString saveFile(const QString &caption, const QString &filter,
                             const QString &initial) = 0;
    // The save dialog of an export, whose file is replaced without a
    // question: the window's dialog does not ask before an existing name.
    virtual QString replaceFile(const QString &caption, const QString &filter,
                                const QString &initial)
    {
        return saveFile(caption, filter, initial);
    }
};

// Answers nothing and shows nothing: for code that runs without anyone to ask.
class SilentDialogs : public Dialogs
{
public:
    using Dialogs::error;
    void warning(const QString &) override {}
    void error(const QString &, const QString &) override {}
    void information(const QString &) override {}
    bool confirm(const QString &) override { return false; }
    std::optional<QString> input(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    QString openFile(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(const QString &, const QString &, const QString &) override { return {}; }
};
