#pragma once

#include <QString>
#include <stdexcept>

// A report could not be prepared or written: missing fonts, an output file
// that cannot be written, a drawing device that refuses to start.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};
