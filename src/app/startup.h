#pragma once

#include <QString>

class QApplication;
class Dialogs;

// The catalogue file beside the executable, whatever the working directory.
QString DatabaseFileName();

// The program's entry sequence after the application object exists: checks the
// catalogue file, keeps a single running copy, creates the modules and the main
// window, opens a chromatogram named on the command line, and runs the message
// loop. Returns the process exit code.
int RunProgram(QApplication &app, Dialogs &dialogs);
