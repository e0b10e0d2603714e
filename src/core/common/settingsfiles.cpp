#include "settingsfiles.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/stat.h>

namespace SettingsFiles {

namespace {

// The files of one scope in the given folders, named as QSettings names them:
// the application's, then the organisation's.
QStringList filesIn(const QStringList &folders)
{
    const QString organisation = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    QStringList files;
    for (const QString &folder : folders) {
        files << QStringLiteral("%1/%2/%3.conf").arg(folder, organisation, application);
        files << QStringLiteral("%1/%2.conf").arg(folder, organisation);
    }
    return files;
}

// The first of the files that exists and is not a regular file.
QString firstUnusable(const QStringList &files)
{
    for (const QString &file : files) {
        struct stat info;
        if (::stat(QFile::encodeName(file).constData(), &info) == 0 && !S_ISREG(info.st_mode))
            return file;
    }
    return QString();
}

// A folder with no settings in it, removed when the program ends.
QString emptyFolder()
{
    static QTemporaryDir folder;
    // Without a temporary folder: a path below a device, where nothing can be
    // read or written.
    return folder.isValid() ? folder.path() : QStringLiteral("/dev/null");
}

} // namespace

void ignoreUnusable(const char *notePrefix)
{
    // The first standard location is the user's own; the others are the
    // system's, read after it.
    QStringList systemFolders =
        QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QStringList userFolders{
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)};
    if (!systemFolders.isEmpty())
        systemFolders.removeFirst();

    const struct {
        QSettings::Scope scope;
        QStringList files;
    } scopes[] = {
        {QSettings::UserScope, filesIn(userFolders)},
        {QSettings::SystemScope, filesIn(systemFolders)},
    };
    for (const auto &scope : scopes) {
        const QString file = firstUnusable(scope.files);
        if (file.isEmpty())
            continue;
        std::fprintf(stderr,
                     "%ssettings file %s is not a regular file: ignored, settings are not kept "
                     "this time\n",
                     notePrefix, QFile::encodeName(file).constData());
        QSettings::setPath(QSettings::NativeFormat, scope.scope, emptyFolder());
    }
}

} // namespace SettingsFiles
