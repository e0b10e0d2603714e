#include "batchconsole.h"

BatchConsole::BatchConsole(CliContext &context, qsizetype total)
    : m_context(context)
    , m_progress(context.err, total)
    , m_dialogs(*this, context.dialogs)
{
}

void BatchConsole::makeWay()
{
    m_out.flush();
    m_progress.wipe();
}

void BatchConsole::message(const QString &text)
{
    makeWay();
    m_context.message(text);
}

bool BatchConsole::finish()
{
    m_progress.wipe();
    return m_out.flush();
}

void BatchConsole::OrderedDialogs::warning(const QString &text)
{
    m_console.makeWay();
    m_target.warning(text);
}

void BatchConsole::OrderedDialogs::error(const QString &text, const QString &detail)
{
    m_console.makeWay();
    m_target.error(text, detail);
}

void BatchConsole::OrderedDialogs::information(const QString &text)
{
    m_console.makeWay();
    m_target.information(text);
}

bool BatchConsole::OrderedDialogs::confirm(const QString &text)
{
    m_console.makeWay();
    return m_target.confirm(text);
}

std::optional<QString> BatchConsole::OrderedDialogs::input(const QString &caption,
                                                           const QString &prompt,
                                                           const QString &initial)
{
    m_console.makeWay();
    return m_target.input(caption, prompt, initial);
}
