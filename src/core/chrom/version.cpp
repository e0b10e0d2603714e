#include "version.h"

#include "buildinfo.h"

QString GetExeVersion()
{
    static const QString version = QString::asprintf(
        "%u.%u.%u.%u", unsigned(VELMAR_VERSION_MAJOR), unsigned(VELMAR_VERSION_MINOR),
        unsigned(VELMAR_VERSION_PATCH), unsigned(VELMAR_VERSION_TWEAK));
    return version;
}
