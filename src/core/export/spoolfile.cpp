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
        QByteArray name =
            QFile::encodeName(ExportLeftovers::temporaryTemplate(QFileInfo(target).absolutePath()));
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
