#pragma once

#include <QString>
#include <stdexcept>

// A failure of an export or import: the file could not be read or written, its
// markup does not parse, or a value does not convert. The message names the
// file and, where known, the line and the column.
class ExchangeError : public std::runtime_error
{
public:
    explicit ExchangeError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};
