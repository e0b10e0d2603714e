#pragma once

#include "exchangetypes.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The type tree of the exchange file read from and written to the catalogue with
// a few statements, without moving any result set: a whole type is read in four
// statements, and an import is one transaction of prepared inserts.
namespace ExchangeCatalogue {

// The types with these keys, in this order, each with its grades, their
// components and their ratios in key order (the order of the catalogue's lists).
// Throws CatalogueError.
QList<ExchangeTheme> read(const QSqlDatabase &db, const QList<int> &themeKeys);

// Creates one new type for every type of the tree, with new grades, components
// and ratios under new keys, in one transaction: everything or nothing. Every
// created type is a user type (GostTheme true); with newName every one is named
// so. An absent or empty name becomes a single space. A ratio is attached to the
// first component of its grade whose method name matches its end ignoring letter
// case; a ratio with an end that is not there is dropped. Returns the keys of the
// new types. Throws CatalogueError (a busy or read-only catalogue says so).
QList<int> write(const QSqlDatabase &db, const QList<ExchangeTheme> &themes,
                 const std::optional<QString> &newName = std::nullopt);

// What an import does when a type's name (letter case and surrounding blanks
// ignored) is already taken by a type of the catalogue.
enum class NameTaken {
    Refuse, // nothing is imported: TypeNameTakenError
    Replace // the user type of that name gets the file's comment, grades, components
            // and ratios and keeps its key; a standard type is never replaced
};

// write() that looks at the names first, inside the same transaction, so no
// other program can take a name between the look and the write. The keys are
// those of the created and the replaced types, in the file's order; the
// replaced ones also go to replaced when given. Throws TypeNameTakenError (and
// writes nothing) as described above, and CatalogueError.
QList<int> write(const QSqlDatabase &db, const QList<ExchangeTheme> &themes,
                 const std::optional<QString> &newName, NameTaken taken,
                 QList<int> *replaced = nullptr);

// One grade of the type `theme` with its components and ratios, inside the
// caller's transaction if there is one. Returns the new grade's key.
int writeMix(const QSqlDatabase &db, const ExchangeMix &mix, int theme);

} // namespace ExchangeCatalogue
