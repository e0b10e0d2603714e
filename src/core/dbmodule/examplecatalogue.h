#pragma once

#include <QString>

// The example catalogue delivered with the program: a few standard types of a
// gas laboratory and one user type, kept as an exchange file built into the
// library.
namespace ExampleCatalogue {

// The built-in exchange file.
QString sourcePath();

// Creates a new catalogue file at `path` holding the example types. Unlike an
// import, every type keeps the GostTheme flag of the file, so the delivered
// types are standard types; the audit trail is left empty. Refuses an existing file; leaves no file
// behind when it fails. Throws CatalogueError or ExchangeError.
void create(const QString &path);

} // namespace ExampleCatalogue
