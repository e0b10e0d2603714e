#pragma once

#include <QString>

class TDBModule;

// How every command finds a type named on the command line.
namespace TypeLookup {

// Makes the type of that name the current type: names are compared without
// surrounding blanks, and ignoring letter case (Cyrillic as Latin) when no
// type has exactly that name. False when the catalogue has no such type.
bool select(TDBModule &module, const QString &name);

// "no type named "NAME" in the catalogue PATH"
QString notFound(const QString &name, const QString &catalogue);

} // namespace TypeLookup
