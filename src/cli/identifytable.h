#pragma once

#include "identtables.h"

#include <QByteArray>
#include <QString>
#include <vector>

// The text output of identify: per file, its name and the matching grades as
// a table with the grid's column titles; the closest grade is marked "*".
namespace IdentifyTable {

// typeNote, when given, stands on a line of its own under the file's name
// (--type all: which type fits best).
void append(QByteArray &out, const QString &file, const std::vector<ResultRow> &results, int best,
            const QString &typeNote = {});

} // namespace IdentifyTable
