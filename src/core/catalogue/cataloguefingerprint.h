#pragma once

#include <QSqlDatabase>
#include <QString>

// The content fingerprint of a catalogue: SHA-256 over what its types, grades,
// components and ratios say, independent of the keys the rows were given, the
// order they were written in and where the catalogue is kept. Two catalogues
// with the same fingerprint demand the same of every chromatogram, so a copy
// (a file copied to a server, a restored backup) can be compared with its
// original where the revisions, counted per catalogue, cannot.
//
// The canonical form: every row becomes a text of its values (texts with their
// length, numbers with 17 significant digits, flags as integers, NULL marked
// apart from an empty text); a ratio names its two ends by their component's
// text, not by key; a grade's text holds its components and ratios sorted, a
// type's its grades sorted, and the catalogue is its types sorted.
namespace CatalogueFingerprint {

// The fingerprint of the catalogue behind db: 64 lower-case hexadecimal
// digits. The four tables are read in one view of the catalogue (joining a
// transaction already open). Throws CatalogueError.
QString compute(const QSqlDatabase &db);

// The first 12 digits, as footers and status lines show it.
QString shortForm(const QString &fingerprint);

} // namespace CatalogueFingerprint
