#include "stderrdialogs.h"

#include <QStringList>
#include <QTextStream>

void StderrDialogs::print(const QString &text, const QString &detail) const
{
    QTextStream err(stderr);
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!detail.isEmpty())
        lines.last() += QStringLiteral(": ") + detail;
    for (const QString &line : std::as_const(lines))
        err << m_prefix << line << '\n';
    err.flush();
}

void StderrDialogs::problem(const QString &text, const QString &detail)
{
    ++m_problems;
    m_lastProblem = text;
    m_lastDetail = detail;
}

void StderrDialogs::warning(const QString &text)
{
    problem(text, {});
    print(text);
}

void StderrDialogs::error(const QString &text, const QString &detail)
{
    problem(text, detail);
    print(text, detail);
}

void StderrDialogs::information(const QString &text)
{
    print(text);
}

bool StderrDialogs::confirm(const QString &text)
{
    print(QStringLiteral("question (answered Cancel): ") + text);
    return false;
}

std::optional<QString> StderrDialogs::input(const QString &, const QString &, const QString &)
{
    return std::nullopt;
}
