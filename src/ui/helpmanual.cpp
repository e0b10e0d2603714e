#include "helpmanual.h"

#include "dialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace HelpManual {

QString fileName()
{
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("help/index.html"));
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
