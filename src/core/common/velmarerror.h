#pragma once

#include <QString>
#include <stdexcept>

// The one error type of the program. The core throws it (or one of the classes
// derived from it) and never shows a box; only the window and the command-line
// tool present it. It carries:
// - the message: the system's own sentence for the user, in one language;
// - the detail: what exactly went wrong (the operating system's or the
//   database's reason, where a file ends), shown apart: the window as the box's
//   details, the tool after the message;
// - the kind: what sort of failure it is, so a front end can choose an exit
//   code or a reaction without parsing texts.
class VelmarError : public std::runtime_error
{
public:
    enum class Kind {
        Usage,     // wrong use of a command or an operation
        File,      // an input file is missing, not a regular file or unreadable
        Damaged,   // an input file or the catalogue holds damaged data
        Obsolete,  // an input file of a format version this program does not read
        Catalogue, // the catalogue refused a statement or cannot be opened
        Busy,      // another program holds the catalogue's write lock
        ReadOnly,  // the catalogue may not be changed by this user
        Conflict,  // another program changed or deleted the row meanwhile
        Write,     // an output file could not be written
        Exchange,  // an exchange file could not be read or converted
        Report,    // a report could not be prepared or drawn
        Internal,  // anything else
    };

    explicit VelmarError(const QString &message, const QString &detail = {},
                         Kind kind = Kind::Internal)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_detail(detail)
        , m_kind(kind)
    {
    }

    QString message() const { return m_message; }
    QString detail() const { return m_detail; }
    Kind kind() const { return m_kind; }

    // The message and, when there is one, the detail after ": ", for a single line.
    QString fullText() const
    {
        return m_detail.isEmpty() ? m_message : m_message + QStringLiteral(": ") + m_detail;
    }

private:
    QString m_message;
    QString m_detail;
    Kind m_kind;
};
