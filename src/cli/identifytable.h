#pragma once

#include "identtables.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// The text output of identify: per file, its name and the matching grades as
// a table with the grid's column titles; the closest grade is marked "*".
namespace IdentifyTable {

// typeNote, when given, stands on a line of its own under the file's name
// (--type all: which type fits best). When no grade matches, the lines of
// whyNot stand under «Подходящих сортов нет» (the nearest grade and what it
// fails, another type that fits).
void append(QByteArray &out, const QString &file, const std::vector<ResultRow> &results, int best,
            const QString &typeNote = {}, const QStringList &whyNot = {});

} // namespace IdentifyTable
