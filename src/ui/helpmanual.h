#pragma once

#include <QString>

class Dialogs;
class HelpWindow;
class QWidget;

// The operator's guide shipped with the program, shown in the program's own
// help window.
namespace HelpManual {

// help/index.html in the executable's folder, or in an installed program the
// guide in its documentation folder (<prefix>/share/doc/velmarident).
QString fileName();

// The guide's section about a page of the main window ("result" for the
// result page); empty for none.
QString sectionOfPage(int page);

// Shows the guide at a section in the help window given (made when null,
// owned by parent) and returns it; a missing guide is said in an error box
// and gives null.
HelpWindow *open(Dialogs &dialogs, HelpWindow *window, QWidget *parent, const QString &section,
                 const QString &file = fileName());

} // namespace HelpManual
