#include "clicontext.h"
#include "climessages.h"
#include "commands.h"
#include "exportleftovers.h"
#include "reportprogram.h"
#include "settingsfiles.h"

#include <QCoreApplication>
#ifdef VELMAR_REPORT_PROGRAM
#include <QGuiApplication>
#endif
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

bool startingUp = true;
#ifndef VELMAR_REPORT_PROGRAM
// The command line as given, for the report program (the application may
// take its own options out of argv).
std::vector<char *> givenArguments;
#endif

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
#ifndef VELMAR_REPORT_PROGRAM
    givenArguments.assign(argv, argv + argc + 1);
#endif
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    std::unique_ptr<QCoreApplication> app;
#ifdef VELMAR_REPORT_PROGRAM
    // Reports lay out text and draw PDF and the graph with QPainter; the fonts
    // come through the Gui application, on the offscreen platform unless another
    // is asked for: no display is needed.
    if (cliCommandNeedsGui(arguments)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
#else
    // The report command is the report program's, before anything else runs
    // here: it alone loads Qt Gui and the export libraries.
    if (cliCommandNeedsGui(arguments))
        return ReportProgram::exec(argv);
    app = std::make_unique<QCoreApplication>(argc, argv);
#endif
    startingUp = false;
    QCoreApplication::setOrganizationName(QStringLiteral("Orvikon"));
    QCoreApplication::setApplicationName(QStringLiteral("VelmarIdent"));
    SettingsFiles::ignoreUnusable(CliContext::Prefix);
    ExportLeftovers::cleanNoted();
    arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return runCli(arguments);
}

#ifndef VELMAR_REPORT_PROGRAM
// The report command of the commands' table. main hands every report command
// line to the report program before it starts; should a line reach the table
// all the same, it goes the same way, as given.
int runReport(CliContext &, CliArgs &)
{
    return ReportProgram::exec(givenArguments.data());
}
#endif
