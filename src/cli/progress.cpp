#include "progress.h"

#include "clicontext.h"

#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#define VELMAR_ISATTY _isatty
#define VELMAR_FILENO _fileno
#else
#include <unistd.h>
#define VELMAR_ISATTY isatty
#define VELMAR_FILENO fileno
#endif

namespace {

// Batches longer than this show their progress on a terminal.
constexpr int ProgressAbove = 5;

} // namespace

Progress::Progress(QTextStream &err, qsizetype total)
    : m_err(err)
    , m_total(total)
    , m_shown(total > ProgressAbove && VELMAR_ISATTY(VELMAR_FILENO(stderr)))
{
    m_timer.start();
}

Progress::~Progress()
{
    wipe();
}

void Progress::wipe()
{
    if (!m_visible)
        return;
    m_visible = false;
    m_err << "\r" << QString(40, QLatin1Char(' ')) << "\r";
    m_err.flush();
}

void Progress::step(qsizetype done)
{
    if (!m_shown || (done < m_total && m_timer.elapsed() < 200 * m_drawn))
        return;
    ++m_drawn;
    m_visible = true;
    m_err << "\r" << CliContext::Prefix << done << "/" << m_total;
    m_err.flush();
}
