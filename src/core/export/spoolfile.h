#pragma once

#include <QString>
#include <cstdio>

// A temporary file of an export that has no name: made in the folder of the
// export's target under the export's temporary name (ExportLeftovers) and
// unlinked at once, so the system frees it when it is closed, also when the
// program is killed. Beside the target it takes room where the file is going
// anyway, not in the system's temporary folder, which is often small: a full
// /tmp must not stop a long report.
//
// A folder that cannot take it (missing, read-only) gets the system's
// temporary folder instead, and the export reports that folder's fault when
// it saves the file, as it would without the spool.
namespace SpoolFile {

// Open for reading and writing, or nullptr with errno set when no place can
// take it. target empty: the system's temporary folder.
std::FILE *open(const QString &target);

} // namespace SpoolFile
