#include "themeicons.h"

#include <QApplication>

namespace ThemeIcons {

namespace {

const QString installedTheme = QStringLiteral("oxygen");

} // namespace

void setUp()
{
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
