#pragma once

#include <QString>
#include <QStringList>

// The names of the catalogue's tables and columns, written once: the SQL
// statements, the result sets' field names, the parameters bound to them and
// the grids' columns all use these. The schema's own CREATE statements spell
// them out (catalogueschema.cpp), and the schema check compares the file's
// columns with these names.
namespace CatalogueTables {
inline const QString Themes = QStringLiteral("Themes");         // mixture types
inline const QString Mixs = QStringLiteral("Mixs");             // grades of a type
inline const QString Components = QStringLiteral("Components"); // demanded components and groups
inline const QString Divides = QStringLiteral("Divides");       // demanded ratios of two components
// A view of Divides with the name and group flag of both ends.
inline const QString DivideFull = QStringLiteral("DivideFull");
} // namespace CatalogueTables

namespace CatalogueColumns {
// Keys; a grade's Theme and a component's or ratio's Mix name the row above.
inline const QString Theme = QStringLiteral("Theme");
inline const QString Mix = QStringLiteral("Mix");
inline const QString Component = QStringLiteral("Component");
inline const QString Divide = QStringLiteral("Divide");

inline const QString Name = QStringLiteral("Name");
inline const QString Comment = QStringLiteral("Comment");
// A type the user made (true) as against a standard one.
inline const QString GostTheme = QStringLiteral("GostTheme");
// A component's name in the standard; Name is its name in the method.
inline const QString GostName = QStringLiteral("GostName");
inline const QString MinConc = QStringLiteral("MinConc");
inline const QString MaxConc = QStringLiteral("MaxConc");
inline const QString IsGroup = QStringLiteral("IsGroup");
// True when the demand is switched off.
inline const QString Enabled = QStringLiteral("Enabled");
// A ratio's dividend and divisor (keys of Components) ...
inline const QString CompIndex1 = QStringLiteral("CompIndex1");
inline const QString CompIndex2 = QStringLiteral("CompIndex2");
// ... and, in DivideFull, their names and group flags.
inline const QString Name1 = QStringLiteral("Name1");
inline const QString Name2 = QStringLiteral("Name2");
inline const QString IsGroup1 = QStringLiteral("IsGroup1");
inline const QString IsGroup2 = QStringLiteral("IsGroup2");
} // namespace CatalogueColumns

// Statements of one table written from the names above; every parameter is
// named after its column (":Name").
namespace CatalogueSql {
// The key column of a catalogue table or view ("Theme" of Themes, "Divide" of
// DivideFull); empty for another table.
QString keyOf(const QString &table);
// "SELECT * FROM table ORDER BY key"
QString selectAll(const QString &table);
// "SELECT * FROM table WHERE column=:column ORDER BY key"
QString selectWhere(const QString &table, const QString &column);
// "DELETE FROM table WHERE column=:column"
QString deleteWhere(const QString &table, const QString &column);
// "INSERT INTO table (a,b) VALUES (:a,:b)"
QString insert(const QString &table, const QStringList &columns);
// "a, b", or with an alias of the table "t.a, t.b": the columns of a SELECT.
QString list(const QStringList &columns, const QString &alias = {});
} // namespace CatalogueSql
