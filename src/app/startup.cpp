#include "startup.h"

#include "cataloguecheck.h"
#include "catalogueerror.h"
#include "cataloguelocation.h"
#include "cataloguenotices.h"
#include "dialogs.h"
#include "firstpaintwatcher.h"
#include "previnstunit.h"
#include "programservices.h"
#include "serveraddress.h"
#include "serverwaitdialog.h"
#include "systemlog.h"
#include "tmainidentform.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

// A catalogue on a server: waits for the server in a small window before the
// catalogue is opened, so a server that does not answer never freezes the
// program. A server that is down or refuses is said in the window, with
// "Повторить" and "Выход". The exit code to end with, or nothing to go on.
std::optional<int> waitForServer(const QString &location, Dialogs &dialogs)
{
    try {
        ServerWaitDialog wait(location);
        wait.offerRetry(QStringLiteral("Выход"));
        switch (wait.run()) {
        case ServerWaitDialog::Outcome::Answered:
            return std::nullopt;
        case ServerWaitDialog::Outcome::Cancelled:
            // Given up after a failure: IT finds the server's words in the log.
            if (!wait.failure().isEmpty()) {
                SystemLog::error(QStringLiteral("запуск отклонён: ") + wait.failure());
                return 1;
            }
            return 0;
        case ServerWaitDialog::Outcome::Failed:
            dialogs.error(wait.failure());
            return 1;
        }
    } catch (const CatalogueError &e) {
        dialogs.show(e);
    }
    return 1;
}

} // namespace

int RunProgram(QApplication &app, Dialogs &dialogs, const CatalogueLocation::Places &places,
               const QStringList &arguments)
{
    // The catalogue comes first: it is looked for even when another copy runs.
    CatalogueLocation::Found catalogue;
    try {
        catalogue = CatalogueLocation::find(places);
    } catch (const VelmarError &e) {
        // A refused start ends with a code a session manager or script can
        // see, and is written to the system log for IT.
        SystemLog::error(QStringLiteral("запуск отклонён: ") + e.fullText());
        dialogs.show(e);
        return 1;
    }
    const QString dbFile = catalogue.path;

    // Argument 1: a chromatogram to open for concentration source 1; a later
    // copy hands it to the running one.
    const QString chromFile = arguments.size() > 1 ? arguments.at(1) : QString();

    PrevInstUnit guard;
    if (!guard.IsFirstInstance(chromFile))
        return 0;

    // The modules, in the order later ones rely on: the catalogue (its selection
    // chain already shows the first type and grade), the chromatogram module, then
    // the main window.
    if (ServerAddress::isServer(dbFile)) {
        if (const std::optional<int> exitCode = waitForServer(dbFile, dialogs))
            return *exitCode;
    }
    // What opening the catalogue has to say (an upgraded file, an older
    // catalogue opened only for reading) is shown once the window is up.
    QStringList catalogueNotices;
    if (!catalogue.notice.isEmpty())
        catalogueNotices << catalogue.notice;
    CatalogueNotices::setListener(
        [&catalogueNotices](const QString &text) { catalogueNotices << text; });
    const auto stopListening = qScopeGuard([] { CatalogueNotices::setListener({}); });
    // The services are built once, before the window and outliving it: the
    // catalogue (its selection chain already shows the first type and grade),
    // the chromatogram module, the identification and the controllers.
    std::unique_ptr<ProgramServices> services;
    try {
        services = std::make_unique<ProgramServices>(dbFile, dialogs);
    } catch (const CatalogueError &e) {
        SystemLog::error(QStringLiteral("запуск отклонён: ") + e.fullText());
        dialogs.show(e);
        return 1;
    }

    TMainIdentForm mainForm(services->controllers(), dialogs);
    mainForm.FormCreate();
    QObject::connect(&guard, &PrevInstUnit::activationRequested, &mainForm,
                     &TMainIdentForm::BringToFront);
    QObject::connect(&guard, &PrevInstUnit::openRequested, &mainForm,
                     &TMainIdentForm::OpenHandedOverFile);
    // A personal catalogue is said for as long as the window is open, so
    // nobody takes it for the lab's.
    const QString catalogueNote = catalogue.personalNote();
    if (!catalogueNote.isEmpty())
        mainForm.statusBar()->addPermanentWidget(new QLabel(catalogueNote, &mainForm));
    mainForm.show();

    // SQLite's quick_check reads the whole catalogue, about 2 ms a megabyte
    // (bench_quickcheck: 5,000 grades, 18.7 MB, 39 ms). Up to 20 MB it runs
    // here, within the 50 ms a start may spend on it; a bigger file is checked
    // on a thread of its own. A damaged file is said once the check ends.
    constexpr qint64 CheckAtStartBytes = 20'000'000;
    BackgroundCatalogueCheck catalogueCheck(dbFile);
    if (ServerAddress::isServer(dbFile)) {
        // No file to read: a server keeps its own pages and enforces the keys.
    } else if (QFileInfo(dbFile).size() <= CheckAtStartBytes) {
        if (const QString problem = CatalogueCheck::quickCheck(dbFile); !problem.isEmpty())
            mainForm.CatalogueDamaged(problem);
    } else {
        QObject::connect(&catalogueCheck, &BackgroundCatalogueCheck::finished, &mainForm,
                         [&mainForm](const QString &problem) {
                             if (!problem.isEmpty())
                                 mainForm.CatalogueDamaged(problem);
                         });
        catalogueCheck.start();
    }

    for (const QString &notice : std::as_const(catalogueNotices)) {
        QTextStream(stderr) << notice << Qt::endl;
        if (!qEnvironmentVariableIsSet("VELMAR_EXIT_AFTER_START"))
            QTimer::singleShot(0, &mainForm, [&dialogs, notice] { dialogs.warning(notice); });
    }

    if (!chromFile.isEmpty())
        mainForm.LoadFile(chromFile, 1);

    // Tools that picture the window (tools/screenshots.sh) choose the page as
    // the user would.
    bool pageOk = false;
    const int page = qEnvironmentVariableIntValue("VELMAR_START_PAGE", &pageOk);
    if (pageOk)
        mainForm.MainPageControl()->setCurrentIndex(page);
    const int innerPage = qEnvironmentVariableIntValue("VELMAR_START_INNER_PAGE", &pageOk);
    if (pageOk)
        mainForm.InChromPageControl()->setCurrentIndex(innerPage);

    // The start-up benchmark: the program ends right after its window's first
    // paint, and says so on stdout.
    if (qEnvironmentVariableIsSet("VELMAR_EXIT_AFTER_PAINT")) {
        auto *watcher = new FirstPaintWatcher(mainForm);
        QObject::connect(watcher, &FirstPaintWatcher::painted, &app, [&app] {
            QTextStream(stdout) << "painted" << Qt::endl;
            app.quit();
        });
    }

    // Lets tests start the whole program and see it come up without a person:
    // the caption goes to stdout and the program ends once the loop runs.
    if (qEnvironmentVariableIsSet("VELMAR_EXIT_AFTER_START")) {
        QTimer::singleShot(0, &app, [&app, &mainForm, catalogueNote] {
            QTextStream(stdout) << mainForm.windowTitle() << Qt::endl;
            if (!catalogueNote.isEmpty())
                QTextStream(stdout) << catalogueNote << Qt::endl;
            app.quit();
        });
    }
    return app.exec();
}
