#include "cataloguelocation.h"

#include "buildinfo.h"
#include "catalogueerror.h"
#include "examplecatalogue.h"
#include "serveraddress.h"
#include "velmarerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUuid>

#include <optional>

namespace CatalogueLocation {

namespace {

const QString pathKey = QStringLiteral("Catalogue/Path");
const QString urlKey = QStringLiteral("Catalogue/Url");
const QString allowPersonalKey = QStringLiteral("Catalogue/AllowPersonal");
const QString lockedKey = QStringLiteral("Catalogue/Locked");

bool lockedBySystem(const QString &systemSettings)
{
    if (systemSettings.isEmpty() || !QFileInfo::exists(systemSettings))
        return false;
    return QSettings(systemSettings, QSettings::NativeFormat).value(lockedKey, false).toBool();
}

// The user's catalogue settings that differ from the system's and so are
// ignored while the system locks them; empty when there are none.
QString ignoredUserSettings(const QString &userSettings, const QString &systemSettings)
{
    if (userSettings.isEmpty() || !QFileInfo::exists(userSettings))
        return {};
    const QSettings user(userSettings, QSettings::NativeFormat);
    const QSettings system(systemSettings, QSettings::NativeFormat);
    QStringList ignored;
    for (const QString &key : {pathKey, urlKey, allowPersonalKey}) {
        if (user.contains(key)
            && user.value(key).toString().trimmed() != system.value(key).toString().trimmed())
            ignored << key;
    }
    if (ignored.isEmpty())
        return {};
    return QStringLiteral("Настройки каталога закреплены администратором в %1 (%2=true): "
                          "%3 из %4 не используется.")
        .arg(QDir::toNativeSeparators(systemSettings), lockedKey,
             ignored.join(QStringLiteral(", ")), QDir::toNativeSeparators(userSettings));
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

VelmarError notFound(const QString &where)
{
    return VelmarError(QStringLiteral("Не найден файл базы данных : ") + where, {},
                       VelmarError::Kind::File);
}

// A catalogue named in one settings file: Url for a catalogue on a server,
// else Path for a file. An empty optional when the file names none.
std::optional<Found> fromSettings(const QString &settingsFile)
{
    if (settingsFile.isEmpty() || !QFileInfo::exists(settingsFile))
        return std::nullopt;
    const QSettings settings(settingsFile, QSettings::NativeFormat);
    const QString url = settings.value(urlKey).toString().trimmed();
    if (!url.isEmpty()) {
        // Checked here, so a password written into the settings is refused at
        // once, with the file to take it out of; the message never shows it.
        try {
            ServerAddress::parse(url);
        } catch (const CatalogueError &error) {
            throw VelmarError(
                QStringLiteral("%1\n(%2 в %3)").arg(error.message(), urlKey, native(settingsFile)),
                {}, VelmarError::Kind::Usage);
        }
        Found found;
        found.path = url;
        found.source = Source::Settings;
        found.settingsFile = settingsFile;
        return found;
    }
    QString path = settings.value(pathKey).toString().trimmed();
    if (path.isEmpty())
        return std::nullopt;
    // A relative name is taken from the folder of the settings file.
    path = QFileInfo(settingsFile).absoluteDir().absoluteFilePath(path);
    // A catalogue IT named but that is not there is said, not replaced by
    // another one the user would take for it.
    if (!QFileInfo(path).isFile())
        throw notFound(
            QStringLiteral("%1 (%2 в %3)").arg(native(path), pathKey, native(settingsFile)));
    Found found;
    found.path = path;
    found.source = Source::Settings;
    found.settingsFile = settingsFile;
    return found;
}

bool personalAllowed(const QString &systemSettings)
{
    if (systemSettings.isEmpty() || !QFileInfo::exists(systemSettings))
        return true;
    const QSettings settings(systemSettings, QSettings::NativeFormat);
    return settings.value(allowPersonalKey, true).toBool();
}

// Makes the personal catalogue from the example: under a name of its own
// first, so a second program starting at the same moment never opens a half
// made file; whichever finishes first gives the file.
void makePersonal(const QString &path)
{
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath()))
        throw VelmarError(QStringLiteral("Не удалось создать папку личного каталога %1")
                              .arg(native(target.absolutePath())),
                          {}, VelmarError::Kind::Write);
    const QString temporary =
        path + QStringLiteral(".%1.new").arg(QUuid::createUuid().toString(QUuid::Id128));
    ExampleCatalogue::create(temporary);
    const bool renamed = QFile::rename(temporary, path);
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(temporary + QLatin1String(suffix));
    if (!renamed && !target.exists())
        throw VelmarError(QStringLiteral("Не удалось создать личный каталог %1").arg(native(path)),
                          {}, VelmarError::Kind::Write);
}

} // namespace

QString Found::personalNote() const
{
    if (source != Source::Personal)
        return {};
    return QStringLiteral("личный каталог ") + native(path);
}

QString fileName()
{
    return QStringLiteral("velmarbase2.db");
}

Places standardPlaces()
{
    Places places;
    const QDir appDir(QCoreApplication::applicationDirPath());
    places.besideExecutable = appDir.absoluteFilePath(fileName());
    places.installed =
        QFileInfo(appDir.filePath(QStringLiteral(VELMAR_DATADIR_FROM_BINDIR))).isDir();
    places.userSettings =
        QSettings(QSettings::NativeFormat, QSettings::UserScope,
                  QCoreApplication::organizationName(), QCoreApplication::applicationName())
            .fileName();
    places.systemSettings =
        QSettings(QSettings::NativeFormat, QSettings::SystemScope,
                  QCoreApplication::organizationName(), QCoreApplication::applicationName())
            .fileName();
    places.labCatalogue = QStringLiteral("/var/lib/velmarident/") + fileName();
    places.personalFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return places;
}

Found find(const Places &places)
{
    Found found;
    if (QFileInfo::exists(places.besideExecutable)) {
        found.path = places.besideExecutable;
        return found;
    }
    if (!places.installed)
        throw notFound(native(places.besideExecutable));

    // Settings the system locks: the user's file is not read for them.
    const bool locked = lockedBySystem(places.systemSettings);
    const QString notice =
        locked ? ignoredUserSettings(places.userSettings, places.systemSettings) : QString();
    found.notice = notice;
    const QStringList settingsFiles = locked
                                          ? QStringList{places.systemSettings}
                                          : QStringList{places.userSettings, places.systemSettings};
    for (const QString &settingsFile : settingsFiles) {
        if (std::optional<Found> named = fromSettings(settingsFile)) {
            named->notice = notice;
            return *named;
        }
    }

    if (!places.labCatalogue.isEmpty() && QFileInfo::exists(places.labCatalogue)) {
        found.path = places.labCatalogue;
        found.source = Source::Lab;
        return found;
    }

    if (!personalAllowed(places.systemSettings) || places.personalFolder.isEmpty())
        throw notFound(QStringLiteral("%1, %2 (%3 не задан в %4 и %5; личный каталог запрещён "
                                      "настройкой %6=false в %5)")
                           .arg(native(places.besideExecutable), native(places.labCatalogue),
                                pathKey, native(places.userSettings), native(places.systemSettings),
                                allowPersonalKey));

    found.path = QDir(places.personalFolder).absoluteFilePath(fileName());
    found.source = Source::Personal;
    if (!QFileInfo::exists(found.path)) {
        makePersonal(found.path);
        found.created = true;
    }
    return found;
}

} // namespace CatalogueLocation
