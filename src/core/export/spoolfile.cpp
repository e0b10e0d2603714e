#include "spoolfile.h"

#include "exportleftovers.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace SpoolFile {

std::FILE *open(const QString &target)
{
    if (!target.isEmpty()) {
        const QString folder = QFileInfo(target).absolutePath();
#ifdef O_TMPFILE
        // A file that never has a name: nothing of it can outlive the process.
        const int unnamed =
            ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (unnamed >= 0) {
            if (std::FILE *file = ::fdopen(unnamed, "w+b"))
                return file;
            ::close(unnamed);
        }
#endif
        // A file system without unnamed files: the name lives until the
        // unlink below, so the folder is noted first for the next start to
        // clean should the process be killed in between.
        if (QFileInfo(folder).isDir())
            ExportLeftovers::note(folder);
        QByteArray name = QFile::encodeName(ExportLeftovers::temporaryTemplate(folder));
        // The template ends in "XXXXXX.tmp".
        const int handle = ::mkostemps(name.data(), 4, O_CLOEXEC);
        if (handle >= 0) {
            ::unlink(name.constData());
            if (std::FILE *file = ::fdopen(handle, "w+b"))
                return file;
            ::close(handle);
        }
    }
    errno = 0;
    return std::tmpfile();
}

} // namespace SpoolFile
