#include "cataloguelocation.h"
#include "commandline.h"
#include "exportleftovers.h"
#include "qtdialogs.h"
#include "qttranslations.h"
#include "settingsfiles.h"
#include "startup.h"
#include "stderrdialogs.h"
#include "themeicons.h"
#include "windowfont.h"

#include <QApplication>
#include <QTextStream>

#include <csignal>

int main(int argc, char *argv[])
{
    // Answered before the application object exists: no display is needed.
    if (const std::optional<int> exitCode = CommandLine::answer(argc, argv))
        return *exitCode;

#ifdef SIGXFSZ
    // A file that reaches the user's file size limit (ulimit -f) fails its
    // write with "File too large", which the save reports; by default the
    // signal would end the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orvikon"));
    QApplication::setApplicationName(QStringLiteral("VelmarIdent"));
    QApplication::setApplicationDisplayName(QStringLiteral("VelmarIdent"));
    SettingsFiles::ignoreUnusable("VelmarIdent: ");
    ExportLeftovers::cleanNoted();
    QGuiApplication::setDesktopFileName(QStringLiteral("velmarident2"));
    if (!InstallQtTranslations(app))
        QTextStream(stderr) << "VelmarIdent2: Qt's Russian translation (qt6-translations-l10n) "
                               "is not installed; Qt's own dialogs speak English\n";
    ThemeIcons::setUp();
    QApplication::setWindowIcon(ThemeIcons::programIcon());
    WindowFont::applyToApplication();

    // VELMAR_DIALOGS=stderr writes every box to stderr and answers "Cancel":
    // tests run the real program that way.
    QtDialogs qtDialogs;
    StderrDialogs stderrDialogs;
    const bool toStderr = qEnvironmentVariable("VELMAR_DIALOGS") == QLatin1String("stderr");
    Dialogs &dialogs = toStderr ? static_cast<Dialogs &>(stderrDialogs) : qtDialogs;
    return RunProgram(app, dialogs, CatalogueLocation::standardPlaces(), app.arguments());
}
