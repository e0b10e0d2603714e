#pragma once

#include <QString>
#include <QStringList>

class TDBModule;

// How every command finds a type named on the command line.
namespace TypeLookup {

// Makes the type of that name the current type: names are compared without
// surrounding blanks, and ignoring letter case (Cyrillic as Latin) when no
// type has exactly that name. False when the catalogue has no such type;
// throws UsageError, naming them, when several types answer to the name.
bool select(TDBModule &module, const QString &name);

// "no type named "NAME" in the catalogue PATH"
QString notFound(const QString &name, const QString &catalogue);
// The same, followed by the names of the catalogue's types nearest to NAME
// (a typing slip, a part of the name): "; nearest: "A", "B"".
QString notFound(const TDBModule &module, const QString &name, const QString &catalogue);

// Up to three type names nearest to name, nearest first: those that differ
// by a few letters (letter case aside) or that hold name as a part.
QStringList nearestNames(const QStringList &names, const QString &name);

} // namespace TypeLookup
