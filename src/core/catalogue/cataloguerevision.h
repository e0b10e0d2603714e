#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

// The catalogue's revision: a number that every committed change of types,
// grades, components and ratios raises, made by this program or any other (the
// schema's triggers raise it in the changing transaction). Results and reports
// name it, so one can tell which state of the catalogue they came from.
namespace CatalogueRevision {

// The revision as last committed; nothing for a catalogue that has none (one of
// version 1, opened read-only and so not brought up to date). Throws
// CatalogueError when the catalogue cannot be read (a damaged one named as such).
std::optional<qint64> read(const QSqlDatabase &db);

// "velmarbase2.db, ревизия 17" (the file's name without its folder), or
// "velmarbase2.db, ревизия неизвестна".
QString caption(const QString &path, std::optional<qint64> revision);
// The same with the first 12 digits of the content fingerprint (CatalogueFingerprint)
// after it, as the reports' footers name the catalogue: "velmarbase2.db, ревизия 17,
// отпечаток 3f2a9c0e51b7"; as caption() above when fingerprint is empty.
QString caption(const QString &path, std::optional<qint64> revision, const QString &fingerprint);

} // namespace CatalogueRevision
