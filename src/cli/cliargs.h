#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

#include "velmarerror.h"

// Wrong usage of the command line: the message goes to stderr with the usage
// text and the tool ends with exit code 1.
class UsageError : public VelmarError
{
public:
    explicit UsageError(const QString &message);
};

// Arguments of one command. Options are taken out by name; what is left are the
// positional arguments. Anything starting with "--" that no one took is an error.
// "--" ends the options: everything after it is positional, even "--x".
class CliArgs
{
public:
    explicit CliArgs(QStringList args);

    bool takeFlag(const QString &name);
    std::optional<QString> takeOption(const QString &name);

    // Positional arguments after all options were taken; throws UsageError on an
    // unknown option or a count outside [min, max] (max < 0: no upper limit),
    // with missing as the message when there are too few.
    QStringList positional(int min, int max, const QString &missing);

private:
    QStringList m_args;
    QStringList m_afterEnd; // after "--"
};
