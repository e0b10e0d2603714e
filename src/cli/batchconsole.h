#pragma once

#include "clicontext.h"
#include "dialogs.h"
#include "progress.h"
#include "stdoutwriter.h"

// The two outputs of a batch kept in order on a terminal: results go to
// standard output through one buffered writer, messages to stderr. Before a
// message the results so far are written out and the progress line is wiped,
// so a message never lands inside a result or behind a progress count.
class BatchConsole
{
public:
    BatchConsole(CliContext &context, qsizetype total);

    StdoutWriter &out() { return m_out; }
    // "velmarident: TEXT" on stderr, in order with the results.
    void message(const QString &text);
    // Before the next file; the progress line shows how many are done.
    void step(qsizetype done) { m_progress.step(done); }
    // Wipes the progress line and writes out the results; false when a write
    // to standard output failed.
    bool finish();

    // The core's boxes, in order with the results: hand it to the readers.
    Dialogs &dialogs() { return m_dialogs; }

private:
    // Forwards every box to the tool's stderr dialogs after making way for it.
    class OrderedDialogs : public Dialogs
    {
    public:
        OrderedDialogs(BatchConsole &console, Dialogs &target)
            : m_console(console)
            , m_target(target)
        {
        }
        using Dialogs::error;
        void warning(const QString &text) override;
        void error(const QString &text, const QString &detail) override;
        void information(const QString &text) override;
        bool confirm(const QString &text) override;
        std::optional<QString> input(const QString &caption, const QString &prompt,
                                     const QString &initial) override;
        QString openFile(const QString &, const QString &, const QString &) override { return {}; }
        QString saveFile(const QString &, const QString &, const QString &) override { return {}; }

    private:
        BatchConsole &m_console;
        Dialogs &m_target;
    };

    void makeWay();

    CliContext &m_context;
    StdoutWriter m_out;
    Progress m_progress;
    OrderedDialogs m_dialogs;
};
