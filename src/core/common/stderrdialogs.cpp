#include "stderrdialogs.h"

#include <QTextStream>

namespace {

void printLines(const QString &kind, const QString &text)
{
    QTextStream err(stderr);
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    err << kind << t << Qt::endl;
}

} // namespace

void StderrDialogs::warning(const QString &text)
{
    ++m_problems;
    printLines(QStringLiteral("warning: "), text);
}

void StderrDialogs::error(const QString &text)
{
    ++m_problems;
    printLines(QStringLiteral("error: "), text);
}

void StderrDialogs::information(const QString &text)
{
    printLines(QString(), text);
}

bool StderrDialogs::confirm(const QString &text)
{
    printLines(QStringLiteral("question (answered Cancel): "), text);
    return false;
}

std::optional<QString> StderrDialogs::input(const QString &, const QString &, const QString &)
{
    return std::nullopt;
}
