#include "clicontext.h"
#include "climessages.h"
#include "commands.h"
#include "exportleftovers.h"
#include "settingsfiles.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <csignal>
#include <cstdio>
#include <memory>

namespace {

bool startingUp = true;

// Qt's own warnings (a font problem) and the server's notices (WARNING: …) go
// to stderr like everything else the tool writes there: after the tool's
// prefix, without empty lines. While the application starts, Qt looks for a
// display server's socket in the runtime folder and says so when
// XDG_RUNTIME_DIR is unset (as under cron); the tool draws offscreen and needs
// no runtime folder, so that note is not for its user.
void prefixedMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (startingUp && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    for (const QString &line : CliMessages::shownLines(message))
        std::fprintf(stderr, "%s%s\n", CliContext::Prefix, line.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(prefixedMessage);
#ifdef SIGXFSZ
    // A file that reaches the user's file size limit (ulimit -f) fails its
    // write with "File too large", which the save reports; by default the
    // signal would end the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Reports lay out text and draw PDF and the graph with QPainter; the fonts
    // come through the Gui application, on the offscreen platform unless another
    // is asked for: no display is needed.
    std::unique_ptr<QCoreApplication> app;
    if (cliCommandNeedsGui(arguments)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    startingUp = false;
    QCoreApplication::setOrganizationName(QStringLiteral("Orvikon"));
    QCoreApplication::setApplicationName(QStringLiteral("VelmarIdent"));
    SettingsFiles::ignoreUnusable(CliContext::Prefix);
    ExportLeftovers::cleanNoted();
    arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return runCli(arguments);
}
