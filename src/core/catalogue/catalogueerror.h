#pragma once

#include <QString>
#include <stdexcept>

// A failure of the catalogue database: the file cannot be opened, a statement
// was rejected, a column does not exist. The message is the text to show to the
// user (start-up turns it into an error box, the command-line tool prints it).
class CatalogueError : public std::runtime_error
{
public:
    explicit CatalogueError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }

    QString message() const { return m_message; }

private:
    QString m_message;
};
