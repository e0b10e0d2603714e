#pragma once

#include <QSqlDatabase>

// The change set of the audit trail: the rows one transaction writes share
// one number, the key of the first of them, so that one command (a type
// replaced by an import, components added from the method, a type
// duplicated, an undone step) reads back as one entry. A row written outside
// any change set (before the trail had the column, or by a program that does
// not fill it) stands alone.
//
// On a server the trail's trigger function numbers the rows itself, by the
// transaction that writes them. A trigger in a file cannot tell one
// transaction from the next, so a writable connection of this program is
// given a function, velmar_change_set(key), that its temporary trigger calls
// for every trail row it writes: the first call of a transaction keeps the key
// it is given and every call until the commit or rollback returns it.
namespace AuditChangeSet {

// Gives the file connection behind db the function above (replacing one given
// before). Does nothing on a server. Throws CatalogueError.
void follow(const QSqlDatabase &db);

// The function's name, as the temporary trigger calls it.
inline constexpr const char *FunctionName = "velmar_change_set";

} // namespace AuditChangeSet
