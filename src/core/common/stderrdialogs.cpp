#include "stderrdialogs.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

void StderrDialogs::writeLines(QTextStream &stream, const QString &prefix, const QString &text,
                               const QString &detail)
{
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\n|\\r"));
    QStringList lines = text.split(lineEnd);
    if (!detail.isEmpty())
        lines.last() += QStringLiteral(": ") + detail;
    for (const QString &line : std::as_const(lines))
        stream << prefix << line << '\n';
    stream.flush();
}

void StderrDialogs::print(const QString &text, const QString &detail) const
{
    QTextStream err(stderr);
    writeLines(err, m_prefix, text, detail);
}

void StderrDialogs::warning(const QString &text)
{
    print(text);
}

void StderrDialogs::error(const QString &text, const QString &detail)
{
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
