#pragma once

#include "identtables.h"

#include <QString>
#include <QTextStream>

// The text output of identify: per file, its name and the matching grades as
// a table with the grid's column titles; the closest grade is marked "*".
namespace IdentifyTable {

void write(QTextStream &out, const QString &file, const ResultMemoryTable &results, int best);

} // namespace IdentifyTable
