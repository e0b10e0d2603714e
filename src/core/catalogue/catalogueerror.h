#pragma once

#include "velmarerror.h"

// A failure of the catalogue database: the file cannot be opened, a statement
// was rejected, a column does not exist. The message is the text to show to the
// user (start-up turns it into an error box, the command-line tool prints it).
// A statement the database refused also carries SQLite's extended result code
// (a file) or the SQLSTATE (a server), so a rejected value can be told apart
// from a locked or read-only catalogue.
class CatalogueError : public VelmarError
{
public:
    explicit CatalogueError(const QString &message, int sqliteCode = 0, const QString &detail = {},
                            Kind kind = Kind::Catalogue)
        : VelmarError(message, detail, kind)
        , m_sqliteCode(sqliteCode)
    {
    }

    // An UPDATE or DELETE by key found no row: another program deleted it (or
    // the grade or type it belonged to) between the read and the change.
    static CatalogueError rowGone()
    {
        return CatalogueError(QStringLiteral("Запись изменена или удалена другой программой"), 0,
                              {}, Kind::Conflict);
    }

    // An UPDATE or DELETE found its row holding other values than were read:
    // another program changed it between the read and the change, and the
    // change is refused rather than written over the other one.
    static CatalogueError rowChanged()
    {
        return CatalogueError(QStringLiteral("Запись изменена другой программой"), 0, {},
                              Kind::Conflict);
    }

    // A statement a server refused, with the server's five-character SQLSTATE.
    static CatalogueError fromServer(const QString &message, const QString &sqlState,
                                     const QString &detail, Kind kind)
    {
        CatalogueError error(message, 0, detail, kind);
        error.m_sqlState = sqlState;
        return error;
    }

    // SQLite's extended result code; 0 when the failure did not come from SQLite.
    int sqliteCode() const { return m_sqliteCode; }
    // The server's SQLSTATE; empty when the failure did not come from a server.
    QString sqlState() const { return m_sqlState; }

    // The database refused a value of a required or unique column: NOT NULL,
    // UNIQUE, PRIMARY KEY, or a CHECK (the schema's way to refuse an empty name).
    bool isEmptyOrRepeatedValue() const
    {
        enum : int {
            ConstraintCheck = 275,
            ConstraintNotNull = 1299,
            ConstraintPrimaryKey = 1555,
            ConstraintUnique = 2067,
        };
        // The server's not_null_violation, unique_violation, check_violation.
        if (m_sqlState == QLatin1String("23502") || m_sqlState == QLatin1String("23505")
            || m_sqlState == QLatin1String("23514"))
            return true;
        return m_sqliteCode == ConstraintCheck || m_sqliteCode == ConstraintNotNull
               || m_sqliteCode == ConstraintPrimaryKey || m_sqliteCode == ConstraintUnique;
    }

private:
    int m_sqliteCode;
    QString m_sqlState;
};
