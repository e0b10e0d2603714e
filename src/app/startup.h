#pragma once

#include "cataloguelocation.h"

#include <QString>
#include <QStringList>

class QApplication;
class Dialogs;

// The program's entry sequence after the application object exists: finds the
// catalogue in places, keeps a single running copy, creates the modules and the
// main window, opens the chromatogram named by arguments (the command line,
// the program's name first), and runs the message loop. Returns the process
// exit code. main() passes CatalogueLocation::standardPlaces() and the
// application's arguments; tests pass places of their own.
int RunProgram(QApplication &app, Dialogs &dialogs, const CatalogueLocation::Places &places,
               const QStringList &arguments);
