#pragma once

#include <QIcon>
#include <QStyle>

// Icons of the commands and the window: from the desktop's icon theme, else
// from the program's built-in copy of the Oxygen icons, else Qt's standard icons.
namespace ThemeIcons {

// Chooses the icon theme once, before the first icon is asked for.
void setUp();

// The theme's icon of that name, or the style's standard icon.
QIcon icon(const QString &name, QStyle::StandardPixmap fallback);

// The program's own icon.
QIcon programIcon();

} // namespace ThemeIcons
