#pragma once

#include "velmarerror.h"

// A failure of the catalogue database: the file cannot be opened, a statement
// was rejected, a column does not exist. The message is the text to show to the
// user (start-up turns it into an error box, the command-line tool prints it).
// A statement the database refused also carries SQLite's extended result code,
// so a rejected value can be told apart from a locked or read-only file.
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

    // SQLite's extended result code; 0 when the failure did not come from SQLite.
    int sqliteCode() const { return m_sqliteCode; }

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
        return m_sqliteCode == ConstraintCheck || m_sqliteCode == ConstraintNotNull
               || m_sqliteCode == ConstraintPrimaryKey || m_sqliteCode == ConstraintUnique;
    }

private:
    int m_sqliteCode;
};
