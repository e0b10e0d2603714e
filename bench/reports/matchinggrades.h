#pragma once

#include <QString>

// The example catalogue's diesel type with its grade "ДТ-Л" copied until
// that many grades match the example diesel chromatogram: the big result
// report of the report benchmarks.
namespace MatchingGrades {

inline const QString DieselType = QStringLiteral("Дизельное топливо");

// Copies the grade "ДТ-Л" of the diesel type in the catalogue file dbPath
// until `matching` copies of it are in the type, with its components and
// ratios. qFatal when the catalogue refuses.
void copyGrade(const QString &dbPath, int matching);

} // namespace MatchingGrades
