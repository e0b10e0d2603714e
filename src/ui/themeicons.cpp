#include "themeicons.h"

#include <QApplication>

namespace ThemeIcons {

namespace {

const QString installedTheme = QStringLiteral("oxygen");

} // namespace

void setUp()
{
    // The program's own copy of the theme (a resource under :/icons) comes
    // before the system's folders, so it is found without searching them.
    QStringList paths = QIcon::themeSearchPaths();
    paths.removeAll(QStringLiteral(":/icons"));
    paths.prepend(QStringLiteral(":/icons"));
    QIcon::setThemeSearchPaths(paths);

    // Without a desktop (a bare X server, the offscreen platform) Qt names no
    // theme, or only the base "hicolor" one that holds no command icons.
    QIcon::setFallbackThemeName(installedTheme);
    const QString current = QIcon::themeName();
    if (current.isEmpty() || current == QLatin1String("hicolor"))
        QIcon::setThemeName(installedTheme);
}

QIcon icon(const QString &name, QStyle::StandardPixmap fallback)
{
    const QIcon themed = QIcon::fromTheme(name);
    if (!themed.isNull())
        return themed;
    return QApplication::style()->standardIcon(fallback);
}

QIcon programIcon()
{
    return icon(QStringLiteral("applications-science"), QStyle::SP_ComputerIcon);
}

} // namespace ThemeIcons
