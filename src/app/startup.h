#pragma once

#include <QString>

class QApplication;
class Dialogs;

// The program's entry sequence after the application object exists: finds the
// catalogue, keeps a single running copy, creates the modules and the main
// window, opens a chromatogram named on the command line, and runs the message
// loop. Returns the process exit code.
int RunProgram(QApplication &app, Dialogs &dialogs);
