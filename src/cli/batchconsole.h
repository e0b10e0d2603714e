#pragma once

#include "clicontext.h"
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
    // "velmarident: TEXT" on stderr (the detail after ": "), in order with the results.
    void message(const QString &text, const QString &detail = {});
    // Before the next file; the progress line shows how many are done.
    void step(qsizetype done) { m_progress.step(done); }
    // Wipes the progress line and writes out the results; false when a write
    // to standard output failed.
    bool finish();

private:
    void makeWay();

    CliContext &m_context;
    StdoutWriter m_out;
    Progress m_progress;
};
