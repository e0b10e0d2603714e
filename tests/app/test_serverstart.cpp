// The desktop program's own start on a catalogue that IT named on a server in
// the machine's settings file (XDG_CONFIG_DIRS; the user's settings are an
// empty folder of this test): it waits for the server, opens the chromatogram
// named on its command line, identifies as it does on the file the server's
// catalogue was copied from, names the server and its revision, and leaves
// the rights to the server: an editor's change goes through and raises the
// revision, a reader's is refused with the server's word and changes nothing.
#include "cataloguecopy.h"
#include "cataloguegrid.h"
#include "cataloguegridmodel.h"
#include "chromwriter.h"
#include "examplecatalogue.h"
#include "identificationcontroller.h"
#include "mainactions.h"
#include "programservices.h"
#include "recordfields.h"
#include "scripteddialogs.h"
#include "serverconnection.h"
#include "serverwaitdialog.h"
#include "startup.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "testserver.h"
#include "tfabout.h"
#include "tmainidentform.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>

using Kind = ScriptedDialogs::Kind;

namespace {

const QString lpg = QStringLiteral("Газы углеводородные сжиженные топливные");
const QString diesel = QStringLiteral("Дизельное топливо");
// In the environment of every connection; never to be shown anywhere.
const QByteArray password = "Geheim-42";

// An LPG sample: two components and two groups the example's LPG grades know.
QByteArray lpgChromatogram()
{
    using namespace ChromWriter;
    ChromImage image;
    SetRecordText(image.header.szNameMan, QStringLiteral("Петров П.П."));
    SetRecordText(image.header.szProba, QStringLiteral("Партия 7"));
    MethodImage method;
    method.addComp(QStringLiteral("Пропан"));
    method.addComp(QStringLiteral("н-Бутан"));
    method.addGroup(QStringLiteral("Сумма C3"));
    method.addGroup(QStringLiteral("Сумма C4"));
    image.addIdent(0, 78.1, 78.1, 78.1, 78.1);
    image.addIdent(1, 10.4, 10.4, 10.4, 10.4);
    image.addGroup(0, 80.4, 80.4, 80.4, 80.4);
    image.addGroup(1, 17.9, 17.9, 17.9, 17.9);
    image.setMethod(method);
    image.signal = {std::vector<rec::Integer>(500, 100)};
    image.syncCounts();
    return image.write();
}

// The row of a catalogue grid whose Name is name; -1 when there is none.
int rowNamed(CatalogueGrid *grid, const QString &name)
{
    CatalogueGridModel *model = grid->gridModel();
    const int column = model->columnOf(QStringLiteral("Name"));
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, column).data().toString() == name)
            return row;
    return -1;
}

// Makes a type current by a click in the types grid, as the user does.
bool chooseType(TMainIdentForm &form, const QString &name)
{
    CatalogueGrid *grid = form.ThemeDBGrid();
    const int row = rowNamed(grid, name);
    if (row < 0)
        return false;
    grid->setCurrentIndex(grid->model()->index(row, 1));
    return grid->currentIndex().row() == row;
}

// The identification of the current chromatogram against the LPG type, as
// the results grid shows it: its rows, and the closest grade (green).
struct Identified {
    QStringList rows;
    int closest = -1;
    bool operator==(const Identified &) const = default;
};

Identified identifyLpg(TMainIdentForm &form)
{
    Identified identified;
    if (!chooseType(form, lpg) || !form.Actions().CalcAction->isEnabled())
        return identified;
    form.Actions().CalcAction->trigger();
    const QAbstractItemModel *results = form.ResultGrid()->model();
    for (int row = 0; row < results->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < results->columnCount(); ++column)
            cells << results->index(row, column).data().toString();
        identified.rows << cells.join(QLatin1Char('|'));
    }
    identified.closest = form.Identification().closestGrade();
    return identified;
}

// Works the modal dialog of type Dialog once it is on screen.
template <typename Dialog> void whenShown(std::function<void(Dialog *)> act)
{
    QTimer::singleShot(0, [act] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<Dialog *>(widget); dialog && dialog->isVisible()) {
                act(dialog);
                return;
            }
        QFAIL("the dialog is not shown");
    });
}

// Hands the program's main window to a test once the start is over: the
// window is shown and the program's message loop runs (events let through in
// the middle of the start come from no loop of their own).
class WhenProgramRuns : public QObject
{
public:
    explicit WhenProgramRuns(std::function<void(TMainIdentForm &)> act)
        : m_act(std::move(act))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_form)
            if (auto *form = qobject_cast<TMainIdentForm *>(object)) {
                m_form = form;
                actOnceRunning();
            }
        return false;
    }

private:
    void actOnceRunning()
    {
        QTimer::singleShot(0, this, [this] {
            if (!m_form)
                return;
            if (QThread::currentThread()->loopLevel() != 1) {
                actOnceRunning();
                return;
            }
            m_act(*m_form);
        });
    }

    std::function<void(TMainIdentForm &)> m_act;
    QPointer<TMainIdentForm> m_form;
};

} // namespace

class TestServerStart : public QObject
{
    Q_OBJECT

public:
    explicit TestServerStart(const QString &configFolder)
        : m_configFolder(configFolder)
    {
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void programOnServer_data();
    void programOnServer();
    void serverDownAtStart_data();
    void serverDownAtStart();
    void cleanup();

private:
    QString catalogueContents() const;
    qint64 revision() const;
    void drive(TMainIdentForm &form, ScriptedDialogs &dialogs);

    QString m_configFolder;
    QTemporaryDir m_dir;
    std::unique_ptr<TestServer> m_server;
    QString m_database;
    QString m_url;
    QString m_chromatogram;
    CatalogueLocation::Places m_places;
    Identified m_onFile;
    bool m_aliceIsReader = false; // until cleanup() makes her an editor again
    bool m_serverDown = false;    // until cleanup() starts it again
};

void TestServerStart::initTestCase()
{
    if (TestServer::binFolder().isEmpty())
        QSKIP("PostgreSQL is not installed (Debian package postgresql)");
    QVERIFY(m_dir.isValid());
    m_server = std::make_unique<TestServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));

    // The example catalogue as a file, and copied onto the server as
    // `init-db URL --example` does; then the roles, and one person of each.
    const QString example = m_dir.filePath(QStringLiteral("velmarbase2.db"));
    ExampleCatalogue::create(example);
    m_database = m_server->createDatabase();
    const QString superuserUrl = m_server->url(m_database);
    ServerConnection::createCatalogue(superuserUrl);
    CatalogueCopy::copy(example, superuserUrl, false);
    const QString output = m_server->runScript(m_database, QStringLiteral(VELMAR_ROLES_SCRIPT));
    QVERIFY2(output.isNull(), qPrintable(output));
    m_server->exec(m_database, QStringLiteral("CREATE ROLE alice LOGIN IN ROLE velmar_editor;"
                                              "CREATE ROLE rita LOGIN IN ROLE velmar_reader"));

    // The machine's settings name the server without a login: each person
    // connects under their own (PGUSER here, as the login would be).
    m_url = QStringLiteral("postgresql:///%1?host=%2&port=%3")
                .arg(m_database,
                     QString::fromLatin1(QUrl::toPercentEncoding(m_server->socketFolder(), "/")))
                .arg(m_server->port());
    const QString systemSettings =
        m_configFolder + QStringLiteral("/system/Orvikon/VelmarIdent.conf");
    {
        QSettings settings(systemSettings, QSettings::NativeFormat);
        settings.setValue(QStringLiteral("Catalogue/Url"), m_url);
    }
    m_places = CatalogueLocation::standardPlaces();
    QCOMPARE(m_places.systemSettings, systemSettings);
    QVERIFY(m_places.userSettings.startsWith(m_configFolder + QStringLiteral("/user/")));
    // As installed: no catalogue beside the program, none in the lab's
    // folder, no personal one to fall back on.
    m_places.besideExecutable = m_dir.filePath(QStringLiteral("bin/velmarbase2.db"));
    m_places.installed = true;
    m_places.labCatalogue.clear();
    m_places.personalFolder.clear();
    qputenv("PGPASSWORD", password);
    qputenv("VELMAR_INSTANCE_KEY",
            QUuid::createUuid().toString(QUuid::Id128).toLatin1().prepend("-test-"));

    m_chromatogram = m_dir.filePath(QStringLiteral("lpg.chr"));
    QVERIFY(ChromWriter::writeFile(m_chromatogram, lpgChromatogram()));

    // The same identification in a window on the file.
    ScriptedDialogs dialogs;
    ProgramServices services(example, dialogs);
    TMainIdentForm form(services.controllers(), dialogs);
    form.FormCreate();
    form.LoadFile(m_chromatogram, 1);
    m_onFile = identifyLpg(form);
    QVERIFY(m_onFile.rows.size() >= 2);
    QVERIFY(m_onFile.closest > 0);
}

void TestServerStart::cleanupTestCase()
{
    m_server.reset();
}

void TestServerStart::cleanup()
{
    if (m_serverDown)
        m_server->startAgain();
    m_serverDown = false;
    if (!m_aliceIsReader)
        return;
    m_aliceIsReader = false;
    m_server->exec(m_database, QStringLiteral("GRANT velmar_editor TO alice;"
                                              "REVOKE velmar_reader FROM alice"));
}

// Every row of the four tables, as text.
QString TestServerStart::catalogueContents() const
{
    QStringList parts;
    for (const char *table : {"Themes", "Mixs", "Components", "Divides"})
        parts << QStringLiteral("SELECT string_agg(t::text, ';' ORDER BY t::text) FROM %1 t")
                     .arg(QLatin1String(table));
    return m_server
        ->value(
            m_database,
            QStringLiteral("SELECT concat_ws('#', (%1))").arg(parts.join(QStringLiteral("), ("))))
        .toString();
}

qint64 TestServerStart::revision() const
{
    return m_server->value(m_database, QStringLiteral("SELECT Revision FROM CatalogueRevision"))
        .toLongLong();
}

void TestServerStart::programOnServer_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("refusal");  // in the error box; empty: the edit goes through
    QTest::addColumn<bool>("rightsTaken"); // made a reader by IT after the start
    // The limit typed in: a value of each row's own, so that a refused write
    // that went through anyway would show in the catalogue's contents.
    QTest::addColumn<QString>("limit");
    // A reader's catalogue is read-only from the start, as the server says;
    // rights taken away while the program runs meet the server's refusal.
    const QString reader = QStringLiteral("Сервер не разрешает пользователю rita изменять каталог");
    const QString refused = QStringLiteral("отказал пользователю alice");
    for (const char *edit : {"grade", "limit"}) {
        QTest::addRow("editor: %s", edit) << "alice" << edit << QString() << false << "99,5";
        QTest::addRow("reader: %s", edit) << "rita" << edit << reader << false << "98,5";
        QTest::addRow("editor whose rights went: %s", edit)
            << "alice" << edit << refused << true << "97,5";
    }
}

void TestServerStart::programOnServer()
{
    QFETCH(QString, login);
    qputenv("PGUSER", login.toUtf8());
    ScriptedDialogs dialogs;
    bool driven = false;
    WhenProgramRuns whenRunning([&](TMainIdentForm &form) {
        driven = true;
        drive(form, dialogs);
        QApplication::quit();
    });
    const int exitCode =
        RunProgram(*qApp, dialogs, m_places, {QStringLiteral("VelmarIdent2"), m_chromatogram});
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(driven, qPrintable(dialogs.texts(Kind::Error).join(QLatin1Char('\n'))));
    QCOMPARE(exitCode, 0);
}

void TestServerStart::drive(TMainIdentForm &form, ScriptedDialogs &dialogs)
{
    QFETCH(QString, login);
    QFETCH(QString, edit);
    QFETCH(QString, refusal);
    QFETCH(bool, rightsTaken);

    // The chromatogram of the command line is open; the results are the file's.
    QCOMPARE(form.ChromStatusText(), QStringLiteral("lpg.chr"));
    QCOMPARE(identifyLpg(form), m_onFile);

    // The status bar and the About window name the server and the revision;
    // a reader's status bar says from the start that the catalogue is read-only.
    const qint64 before = revision();
    // The address is whole (its socket folder and port tell servers apart).
    const QString readOnly =
        login == QLatin1String("rita") ? QStringLiteral(", только чтение") : QString();
    QCOMPARE(form.CatalogueStatusText(),
             QStringLiteral("Каталог: %1, ревизия %2").arg(m_url).arg(before) + readOnly);
    QString about;
    whenShown<TFAbout>([&about](TFAbout *dialog) {
        about =
            dialog->CatalogueLabel()->isVisible() ? dialog->CatalogueLabel()->text() : QString();
        dialog->CloseButton()->click();
    });
    form.Actions().AboutAction->trigger();
    QCOMPARE(about, QStringLiteral("Каталог: %1, ревизия %2").arg(m_url).arg(before));
    for (const QString &shown : {about, form.CatalogueStatusText()})
        QVERIFY(!shown.contains(QString::fromLatin1(password)));

    // One change of the user type, as the user makes it.
    if (rightsTaken) {
        m_aliceIsReader = true;
        m_server->exec(m_database, QStringLiteral("GRANT velmar_reader TO alice;"
                                                  "REVOKE velmar_editor FROM alice"));
    }
    const QString contents = catalogueContents();
    if (!refusal.isEmpty())
        dialogs.expect(Kind::Error);
    QVERIFY(chooseType(form, diesel));
    if (edit == QLatin1String("grade")) {
        form.MainPageControl()->setCurrentIndex(TMainIdentForm::MixPage);
        form.Actions().AddRecordAction->trigger();
    } else {
        // The upper limit of the first grade's first component, in its grid.
        form.MainPageControl()->setCurrentIndex(TMainIdentForm::ComponentPage);
        CatalogueGridModel *components = form.CompGrid()->gridModel();
        const QModelIndex limitCell =
            components->index(0, components->columnOf(QStringLiteral("MaxConc")));
        QVERIFY(limitCell.isValid());
        QVERIFY(components->flags(limitCell) & Qt::ItemIsEditable);
        QFETCH(QString, limit);
        QVERIFY(components->setData(limitCell, limit));
        // Leaving the page stores the row.
        form.MainPageControl()->setCurrentIndex(TMainIdentForm::MixPage);
    }

    if (refusal.isEmpty()) {
        QVERIFY2(dialogs.shown.isEmpty(),
                 qPrintable(dialogs.texts(Kind::Error).join(QLatin1Char('\n'))));
        QVERIFY(catalogueContents() != contents);
        const qint64 after = revision();
        QVERIFY(after > before);
        QTRY_COMPARE(form.CatalogueStatusText(),
                     QStringLiteral("Каталог: %1, ревизия %2").arg(m_url).arg(after));
    } else {
        QCOMPARE(dialogs.pendingExpectations(), 0);
        const QStringList errors = dialogs.texts(Kind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(refusal), qPrintable(errors.first()));
        QVERIFY(!errors.first().contains(QString::fromLatin1(password)));
        QCOMPARE(catalogueContents(), contents);
        QCOMPARE(revision(), before);
        QCOMPARE(form.CatalogueStatusText(),
                 QStringLiteral("Каталог: %1, ревизия %2").arg(m_url).arg(before) + readOnly);
    }
    // Identification goes on as before.
    QCOMPARE(identifyLpg(form), m_onFile);
}

void TestServerStart::serverDownAtStart_data()
{
    // Started after the second failure, before «Повторить»; otherwise «Выход».
    QTest::addColumn<bool>("startServer");
    QTest::newRow("«Повторить» until the server runs") << true;
    QTest::newRow("«Выход»") << false;
}

// A server that is down at the start: the wait window says so in Russian
// with «Повторить» and «Выход». «Повторить» tries again (the server still
// down, then running: the window comes up); «Выход» ends the program with
// code 1 and no window.
void TestServerStart::serverDownAtStart()
{
    QFETCH(bool, startServer);
    qputenv("PGUSER", "alice");
    QVERIFY2(m_server->shutDown(), qPrintable(m_server->error()));
    m_serverDown = true;

    int failures = 0;
    QStringList buttons;
    QString said;
    QPointer<ServerWaitDialog> watched;
    auto answer = [&](ServerWaitDialog *wait) {
        ++failures;
        buttons =
            QStringList{wait->RetryButton()->isVisible() ? wait->RetryButton()->text() : QString(),
                        wait->CancelButton()->text()};
        said = wait->FailureLabel()->text();
        if (failures == 1) {
            wait->RetryButton()->click();
            return;
        }
        if (!startServer) {
            wait->CancelButton()->click();
            return;
        }
        QVERIFY2(m_server->startAgain(), qPrintable(m_server->error()));
        m_serverDown = false;
        wait->RetryButton()->click();
    };
    // The wait window is made inside the start; it is answered each time it
    // says the server did not answer.
    class OnWaitShown : public QObject
    {
    public:
        explicit OnWaitShown(std::function<void(ServerWaitDialog *)> act)
            : m_act(std::move(act))
        {
            qApp->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject *object, QEvent *event) override
        {
            auto *wait = qobject_cast<ServerWaitDialog *>(object);
            if (event->type() == QEvent::Show && wait && !m_seen.contains(wait)) {
                m_seen << wait;
                QObject::connect(wait, &ServerWaitDialog::failureShown, this, [this, wait] {
                    QTimer::singleShot(0, this, [this, wait] { m_act(wait); });
                });
            }
            return false;
        }

    private:
        std::function<void(ServerWaitDialog *)> m_act;
        QList<QObject *> m_seen;
    } onWaitShown(answer);

    ScriptedDialogs dialogs;
    bool windowShown = false;
    WhenProgramRuns whenRunning([&](TMainIdentForm &) {
        windowShown = true;
        QApplication::quit();
    });
    const int exitCode = RunProgram(*qApp, dialogs, m_places, {QStringLiteral("VelmarIdent2")});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(failures, 2);
    QCOMPARE(buttons, (QStringList{QStringLiteral("Повторить"), QStringLiteral("Выход")}));
    QVERIFY2(said.contains(QStringLiteral("нажмите «Повторить»")), qPrintable(said));
    QVERIFY2(dialogs.shown.isEmpty(),
             qPrintable(dialogs.texts(Kind::Error).join(QLatin1Char('\n'))));
    QCOMPARE(windowShown, startServer);
    QCOMPARE(exitCode, startServer ? 0 : 1);
}

int main(int argc, char *argv[])
{
    // The user's settings (an empty folder) and the machine's, in folders of
    // this test: set before the application object exists, as the user's
    // folder is fixed at the first look at any settings.
    QTemporaryDir config;
    if (!config.isValid())
        qFatal("no temporary folder");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.filePath(QStringLiteral("user"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(config.filePath(QStringLiteral("system"))));
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orvikon"));
    QApplication::setApplicationName(QStringLiteral("VelmarIdent"));
    QTEST_SET_MAIN_SOURCE_PATH
    TestServerStart test(config.path());
    return QTest::qExec(&test, argc, argv);
}

#include "test_serverstart.moc"
