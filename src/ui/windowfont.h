#pragma once

#include <QFont>

// The one font family of the program's windows: the main window, its dialogs,
// Qt's message boxes and file dialogs. Arial, which Debian's fontconfig maps
// to Liberation Sans (fonts-liberation2), as the reports use.
namespace WindowFont {

// Arial at pixelSize pixels.
QFont font(int pixelSize = 12);

// Makes it the application's font, so windows that set none (message boxes,
// file and print dialogs) use it too.
void applyToApplication();

} // namespace WindowFont
