#pragma once

#include <QString>

class Dialogs;

// The operator's guide shipped with the program and opened in the desktop's
// browser.
namespace HelpManual {

// help/index.html in the executable's folder, or in an installed program the
// guide in its documentation folder (<prefix>/share/doc/velmarident).
QString fileName();

// Opens the guide (by default the one beside the executable); a missing guide,
// or one the desktop cannot open, is said in an error box.
void open(Dialogs &dialogs, const QString &file = fileName());

} // namespace HelpManual
