#include "helpmanual.h"

#include "buildinfo.h"
#include "dialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace HelpManual {

QString fileName()
{
    // Beside the executable in the build folder and a portable copy; in the
    // documentation folder of an installed program.
    const QDir appDir(QCoreApplication::applicationDirPath());
    const QString beside = appDir.absoluteFilePath(QStringLiteral("help/index.html"));
    const QString installed = QDir::cleanPath(
        appDir.absoluteFilePath(QStringLiteral(VELMAR_DOCDIR_FROM_BINDIR "/index.html")));
    if (!QFileInfo::exists(beside) && QFileInfo::exists(installed))
        return installed;
    return beside;
}

void open(Dialogs &dialogs, const QString &file)
{
    if (!QFileInfo(file).isFile()) {
        dialogs.error(QStringLiteral("Не найден файл справки : ") + QDir::toNativeSeparators(file));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
        dialogs.error(QStringLiteral("Не удалось открыть справку : ")
                      + QDir::toNativeSeparators(file));
    }
}

} // namespace HelpManual
