#include "qtdialogs.h"
#include "settingsfiles.h"
#include "startup.h"
#include "stderrdialogs.h"
#include "themeicons.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orvikon"));
    QApplication::setApplicationName(QStringLiteral("VelmarIdent"));
    QApplication::setApplicationDisplayName(QStringLiteral("VelmarIdent"));
    SettingsFiles::ignoreUnusable();
    QGuiApplication::setDesktopFileName(QStringLiteral("velmarident2"));
    ThemeIcons::setUp();
    QApplication::setWindowIcon(ThemeIcons::programIcon());

    // VELMAR_DIALOGS=stderr writes every box to stderr and answers "Cancel":
    // tests run the real program that way.
    QtDialogs qtDialogs;
    StderrDialogs stderrDialogs;
    const bool toStderr = qEnvironmentVariable("VELMAR_DIALOGS") == QLatin1String("stderr");
    Dialogs &dialogs = toStderr ? static_cast<Dialogs &>(stderrDialogs) : qtDialogs;
    return RunProgram(app, dialogs);
}
