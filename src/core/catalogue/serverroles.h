#pragma once

#include <QSqlDatabase>
#include <QStringList>

// The roles of a catalogue on a server (tools/catalogue-roles.sql makes them:
// velmar_owner owns the schema and everything in it, velmar_editor changes the
// four catalogue tables, velmar_reader reads) as an upgrade needs them: the
// objects an upgrade adds belong to the owner role and carry the same grants
// as the ones the script granted, so nobody has to run the script again. A
// catalogue whose roles were never made is left to its owner's rights.
namespace ServerRoles {

// Within the upgrading transaction: when the owner role exists and the login
// may act as it, the transaction acts as velmar_owner from here on (SET LOCAL
// ROLE), so what it creates belongs to that role. A superuser first gives the
// owner role whatever in the schema belongs to someone else (an upgrade an
// earlier version made as a superuser). Throws CatalogueError.
void becomeOwner(const QSqlDatabase &db);

// Grants the editors and readers their rights on everything in the schema
// (reading for both, changing the four tables and using their key sequences
// for editors, the revision's trigger function running as the owner). Returns
// what was granted, one line each; empty when the roles do not exist. Throws
// CatalogueError.
QStringList grant(const QSqlDatabase &db);

} // namespace ServerRoles
