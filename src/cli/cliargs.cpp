#include "cliargs.h"

UsageError::UsageError(const QString &message)
    : VelmarError(message, {}, Kind::Usage)
{
}

CliArgs::CliArgs(QStringList args)
    : m_args(std::move(args))
{
    const qsizetype end = m_args.indexOf(QLatin1String("--"));
    if (end >= 0) {
        m_afterEnd = m_args.mid(end + 1);
        m_args.resize(end);
    }
}

bool CliArgs::takeFlag(const QString &name)
{
    return m_args.removeAll(name) > 0;
}

std::optional<QString> CliArgs::takeOption(const QString &name)
{
    const qsizetype at = m_args.indexOf(name);
    if (at >= 0) {
        if (at + 1 >= m_args.size())
            throw UsageError(QStringLiteral("option %1 needs a value").arg(name));
        const QString value = m_args.at(at + 1);
        m_args.remove(at, 2);
        return value;
    }
    const QString prefix = name + QLatin1Char('=');
    for (qsizetype i = 0; i < m_args.size(); ++i) {
        if (m_args.at(i).startsWith(prefix)) {
            const QString value = m_args.at(i).mid(prefix.size());
            m_args.removeAt(i);
            return value;
        }
    }
    return std::nullopt;
}

QStringList CliArgs::positional(int min, int max, const QString &missing)
{
    for (const QString &arg : m_args)
        if (arg.startsWith(QLatin1String("--")))
            throw UsageError(QStringLiteral("unknown option %1").arg(arg));
    const QStringList all = m_args + m_afterEnd;
    if (all.size() < min)
        throw UsageError(missing);
    if (max >= 0 && all.size() > max)
        throw UsageError(
            QStringLiteral("too many arguments: %1").arg(all.mid(max).join(QLatin1Char(' '))));
    return all;
}
