#pragma once

class QCoreApplication;

// Qt's own texts (the buttons of message boxes, the file and print dialogs, the
// standard context menus) in the program's language. The program speaks
// Russian only, so Qt's Russian catalogue is loaded whatever the system
// language is: a German system would otherwise show a Russian window with
// German buttons. Returns false when no catalogue was found (Qt then speaks
// English, and the program says so on stderr).
bool InstallQtTranslations(QCoreApplication &app);
