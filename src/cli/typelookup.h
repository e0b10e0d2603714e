#pragma once

#include "cataloguestore.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How every command finds a type named on the command line.
namespace TypeLookup {

// The type of that name among the catalogue's types: names are compared
// without surrounding blanks, and ignoring letter case (Cyrillic as Latin)
// when no type has exactly that name. Nothing when the catalogue has no such
// type; throws UsageError, naming them, when several types answer to the name.
std::optional<StoredType> find(const QList<StoredType> &types, const QString &name);

// "no type named "NAME" in the catalogue PATH"
QString notFound(const QString &name, const QString &catalogue);
// The same, followed by the names of the catalogue's types nearest to NAME
// (a typing slip, a part of the name): "; nearest: "A", "B"".
QString notFound(const QList<StoredType> &types, const QString &name, const QString &catalogue);

// Up to three type names nearest to name, nearest first: those that differ
// by a few letters (letter case aside) or that hold name as a part.
QStringList nearestNames(const QStringList &names, const QString &name);

} // namespace TypeLookup
