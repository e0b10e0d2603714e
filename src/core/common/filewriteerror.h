#pragma once

#include <QString>
#include <stdexcept>

// A file could not be written: the message names the file and gives the
// system's reason. The file that was there before is unchanged.
class FileWriteError : public std::runtime_error
{
public:
    explicit FileWriteError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};
