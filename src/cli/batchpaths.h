#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>

// The chromatograms of a batch from the paths named on the command line: a
// file stands for itself, a folder for its *.chr and *.cdf files (the
// extension in any letter case) and those matching a pattern of include
// ("*.csv": peak tables are taken only when asked for) in name order, and with recursive also for
// those of its sub-folders, each folder's own files before its sub-folders'. The paths keep the
// spelling they were given in, so the output names them as the user did.
namespace BatchPaths {

struct Expanded {
    QStringList files;
    // "FOLDER: reason" for every folder that could not be listed, and
    // "FOLDER: no *.chr or *.cdf files" for one that holds none.
    QStringList problems;
};

Expanded expand(const QStringList &paths, bool recursive, const QStringList &include = {});

// The longest line a list may hold: the longest path the system takes.
constexpr qint64 MaxLineBytes = 4096;

// The paths of a list file, one a line (UTF-8; a line end may be "\r\n";
// empty lines are skipped), read to the end of the stream: a pipe or FIFO
// (--files-from <(…)) is read as it comes. "-" reads standard input. Throws
// VelmarError (Kind::File) when the file cannot be read, or when a line is
// longer than MaxLineBytes or holds a zero byte (no list of paths).
QStringList readList(const QString &listFile);
QStringList readList(std::FILE *stream, const QString &name);

} // namespace BatchPaths
