#include "batchconsole.h"

BatchConsole::BatchConsole(CliContext &context, qsizetype total)
    : m_context(context)
    , m_progress(context.err, total)
{
}

void BatchConsole::makeWay()
{
    m_out.flush();
    m_progress.wipe();
}

void BatchConsole::message(const QString &text, const QString &detail)
{
    makeWay();
    m_context.message(text, detail);
}

bool BatchConsole::finish()
{
    m_progress.wipe();
    return m_out.flush();
}
