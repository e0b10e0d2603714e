#pragma once

#include <QSqlDatabase>
#include <QString>

// The catalogue's tables and view in SQLite: Themes, Mixs, Components, Divides
// and DivideFull. Keys are AUTOINCREMENT counters; flags are 0/1 integers;
// deleting a type, grade or component deletes what depends on it.
namespace CatalogueSchema {

// Creates the tables, indexes and view on an open, empty database.
// Throws CatalogueError.
void create(const QSqlDatabase &db);

// Creates a new catalogue file with the schema and nothing in it. Refuses (with
// CatalogueError) to touch an existing file.
void createFile(const QString &path);

} // namespace CatalogueSchema
