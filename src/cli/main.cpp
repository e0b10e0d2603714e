#include "commands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#ifdef VELMAR_CLI_CHART
#include <QApplication>
#endif
#include <csignal>
#include <memory>

int main(int argc, char *argv[])
{
#ifdef SIGXFSZ
    // A file that reaches the user's file size limit (ulimit -f) fails its
    // write with "File too large", which the save reports; by default the
    // signal would end the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Reports lay out text and draw PDF (and the graph) with Qt, on the offscreen platform
    // unless another is asked for: no display is needed.
    std::unique_ptr<QCoreApplication> app;
    if (cliCommandNeedsGui(arguments)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef VELMAR_CLI_CHART
        // The reports' graph is drawn by the chart widget.
        app = std::make_unique<QApplication>(argc, argv);
#else
        app = std::make_unique<QGuiApplication>(argc, argv);
#endif
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setOrganizationName(QStringLiteral("Orvikon"));
    QCoreApplication::setApplicationName(QStringLiteral("VelmarIdent"));
    arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return runCli(arguments);
}
