#pragma once

#include "velmarerror.h"

// A failure of an export or import: the file could not be read or written, its
// markup does not parse, or a value does not convert. The message names the
// file and, where known, the line and the column.
class ExchangeError : public VelmarError
{
public:
    explicit ExchangeError(const QString &message, const QString &detail = {})
        : VelmarError(message, detail, Kind::Exchange)
    {
    }
};

// An import refused because a type of the file would take a name the catalogue
// already gives a type (letter case ignored): nothing was written.
class TypeNameTakenError : public ExchangeError
{
public:
    enum class Reason {
        Taken,      // the import does not replace
        Standard,   // the type of that name is a standard type, never replaced
        Several,    // several types of the catalogue carry the name
        TwiceInFile // two types of the file would replace the same one
    };
    TypeNameTakenError(Reason reason, const QString &name)
        : ExchangeError(messageOf(reason, name))
        , m_reason(reason)
        , m_name(name)
    {
    }
    Reason reason() const { return m_reason; }
    const QString &name() const { return m_name; }

private:
    static QString messageOf(Reason reason, const QString &name)
    {
        switch (reason) {
        case Reason::Standard:
            return QStringLiteral("\"%1\" is a standard type, which is never replaced").arg(name);
        case Reason::Several:
            return QStringLiteral("several types are named \"%1\"").arg(name);
        case Reason::TwiceInFile:
            return QStringLiteral("the file holds more than one type named \"%1\"").arg(name);
        case Reason::Taken:
            break;
        }
        return QStringLiteral("a type named \"%1\" is already in the catalogue").arg(name);
    }

    Reason m_reason;
    QString m_name;
};
