#pragma once

#include <QString>

// What an export killed on its way leaves beside its target: a library's
// temporary file (".velmar-export-<host>-<pid>-<start>-XXXXXX.tmp", the
// workbook or TIFF being written), the folder of the library's own temporary
// files (".velmar-library-<host>-<pid>-<start>-XXXXXX") and the hidden folder
// of page pictures (StagedFiles). Each is removed by the next export into that folder and by
// the next start of either program, but never while its owner lives: a
// temporary file names its process (host, process id and the process's start
// time, so a later process of the same id is not taken for it), and a
// staged folder is held by a lock.
//
// The folders to look at on start are noted in a small list of the user's
// (the program's data folder, "export-folders"), one file per folder, while an
// export writes there; a folder found clean is forgotten.
namespace ExportLeftovers {

// The template for a temporary file of this process in folder (for
// QTemporaryFile).
QString temporaryTemplate(const QString &folder);
// The template for a folder of this process in folder (for QTemporaryDir).
QString folderTemplate(const QString &folder);

// Removes, or completes (StagedFiles), what killed exports left in folder.
void clean(const QString &folder);

// Notes folder as one where this process is about to write temporaries.
void note(const QString &folder);

// After an export: forgets folder when nothing of an export is left there.
void forget(const QString &folder);

// At a program's start: cleans every noted folder.
void cleanNoted();

} // namespace ExportLeftovers
