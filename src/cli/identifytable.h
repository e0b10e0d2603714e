#pragma once

#include "identtables.h"

#include <QByteArray>
#include <QString>
#include <vector>

// The text output of identify: per file, its name and the matching grades as
// a table with the grid's column titles; the closest grade is marked "*".
namespace IdentifyTable {

void append(QByteArray &out, const QString &file, const std::vector<ResultRow> &results, int best);

} // namespace IdentifyTable
