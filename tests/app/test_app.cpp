// Start-up of the desktop program: the catalogue check, one running copy per
// user, the catalogue found beside the executable, and settings that are no
// file. The program runs as a
// real process copied into a temporary folder; its boxes go to stderr.
#include "cataloguedamage.h"
#include "catalogueschema.h"
#include "dialogs.h"
#include "previnstunit.h"
#include "programservices.h"
#include "rawconnection.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"
#include "tmainidentform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A copy of VelmarIdent2 in its own folder, with or without a catalogue beside it.
class ProgramCopy
{
public:
    explicit ProgramCopy(bool withDatabase)
    {
        m_exe = m_dir.filePath(QStringLiteral("VelmarIdent2"));
        QFile::copy(QStringLiteral(VELMARIDENT2_PATH), m_exe);
        QFile::setPermissions(m_exe, QFile::permissions(m_exe) | QFile::ExeOwner);
        if (withDatabase)
            createDatabase();
    }

    QString exe() const { return m_exe; }
    // Where the copy keeps its settings (XDG_CONFIG_HOME).
    QString configFolder() const { return m_dir.filePath(QStringLiteral("config")); }
    QString databasePath() const { return m_dir.filePath(QStringLiteral("velmarbase2.db")); }

    void createDatabase() { CatalogueSchema::createFile(databasePath()); }

    // Starts the copy with the test's instance key and boxes on stderr.
    void start(QProcess &process, const QString &instanceKey, const QStringList &arguments = {},
               bool exitAfterStart = false, const QString &workingDirectory = QString()) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VELMAR_DIALOGS"), QStringLiteral("stderr"));
        env.insert(QStringLiteral("VELMAR_INSTANCE_KEY"), instanceKey);
        for (auto it = m_env.cbegin(); it != m_env.cend(); ++it)
            env.insert(it.key(), it.value());
        // The program's remembered settings stay in this copy's folder.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder());
        if (exitAfterStart)
            env.insert(QStringLiteral("VELMAR_EXIT_AFTER_START"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workingDirectory.isEmpty() ? QDir::rootPath()
                                                               : workingDirectory);
        process.start(m_exe, arguments);
    }

    void setEnvironment(const QString &name, const QString &value) { m_env.insert(name, value); }

private:
    QTemporaryDir m_dir;
    QString m_exe;
    QMap<QString, QString> m_env;
};

// Waits for a process while this test's own event loop keeps running, so a
// guard held by the test can answer the process.
bool finishes(QProcess &process, int timeoutMs = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (process.state() != QProcess::NotRunning && timer.elapsed() < timeoutMs)
        QTest::qWait(20);
    return process.state() == QProcess::NotRunning;
}

QString uniqueKey()
{
    return QStringLiteral("-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

// The next line a process writes, without its line end.
QString nextLine(QProcess &process)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(15000))
            return QStringLiteral("(no line) ") + QString::fromUtf8(process.readAllStandardError());
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

} // namespace

class TestApp : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings; // the settings of the window this test shows

private slots:
    // The window of this test remembers its settings in the test's own place.
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }
    void answersWithoutWindow_data();
    void answersWithoutWindow();
    void missingDatabase();
    void missingDatabaseCheckedBeforeRunningCopy();
    void startsFromAnotherWorkingDirectory();
    void secondCopyBringsFirstForward();
    void crashedCopyDoesNotBlock();
    void unusableDatabase();
    void damagedDatabaseSaid_data();
    void damagedDatabaseSaid();
    void guardFilesInPrivateFolder();
    void othersNamesInSharedTempDoNotBlock();
    void unusableRuntimeFolderStartsAnyway_data();
    void unusableRuntimeFolderStartsAnyway();
    void guardThatCannotBeSetUpLetsTheProgramStart();
    void floodedSocketKeepsListening();
    void settingsThatAreNoFileAreIgnored_data();
    void settingsThatAreNoFileAreIgnored();
};

// --help and --version from a terminal: the answer on stdout, no catalogue
// looked for, no window (a platform without a display would fail to open one).
void TestApp::answersWithoutWindow_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("answer");
    QTest::newRow("version") << "--version"
                             << "VelmarIdent2 " VELMAR_VERSION "\n";
    QTest::newRow("help") << "--help"
                          << "usage: VelmarIdent2 [FILE.chr]";
}

void TestApp::answersWithoutWindow()
{
    QFETCH(QString, option);
    QFETCH(QString, answer);
    ProgramCopy program(false);
    program.setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setEnvironment(QStringLiteral("DISPLAY"), QStringLiteral(":no-such-display"));
    QProcess process;
    program.start(process, uniqueKey(), {option});
    QVERIFY(finishes(process));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(process.exitCode() == 0, qPrintable(err));
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QVERIFY(QString::fromUtf8(process.readAllStandardOutput()).startsWith(answer));
}

void TestApp::missingDatabase()
{
    ProgramCopy program(false);
    QProcess process;
    program.start(process, uniqueKey());
    QVERIFY(finishes(process));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("Не найден файл базы данных : ")
                          + QDir::toNativeSeparators(program.databasePath())),
             qPrintable(err));
}

void TestApp::missingDatabaseCheckedBeforeRunningCopy()
{
    const QString key = uniqueKey();
    PrevInstUnit running(PrevInstUnit::instanceKey() + key);
    QVERIFY(running.IsFirstInstance());
    int activations = 0;
    connect(&running, &PrevInstUnit::activationRequested, this, [&] { ++activations; });

    ProgramCopy program(false);
    QProcess process;
    program.start(process, key);
    QVERIFY(finishes(process));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(process.readAllStandardError().contains("Не найден файл базы данных"));
    QCOMPARE(activations, 0);
}

void TestApp::startsFromAnotherWorkingDirectory()
{
    ProgramCopy program(true);
    QTemporaryDir elsewhere;
    QProcess process;
    program.start(process, uniqueKey(), {}, true, elsewhere.path());
    QVERIFY(finishes(process));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(process.exitCode() == 0, qPrintable(err));
    QVERIFY2(process.readAllStandardOutput().contains("Идентификация смесей  v."), qPrintable(err));
}

void TestApp::secondCopyBringsFirstForward()
{
    const QString key = uniqueKey();
    PrevInstUnit first(PrevInstUnit::instanceKey() + key);
    QVERIFY(first.IsFirstInstance());
    TempCatalogue catalogue;
    SilentDialogs dialogs;
    ProgramServices services(catalogue.path(), dialogs);
    TMainIdentForm window(services.controllers(), dialogs);
    connect(&first, &PrevInstUnit::activationRequested, &window, &TMainIdentForm::BringToFront);
    window.showMinimized();
    QVERIFY(window.isMinimized());

    // A file on the second copy's command line is handed to the first copy
    // with its full path (the copies have different working folders); the
    // second copy ends without a window.
    QStringList handed;
    int activations = 0;
    connect(&first, &PrevInstUnit::openRequested, this,
            [&](const QString &file) { handed << file; });
    connect(&first, &PrevInstUnit::activationRequested, this, [&] { ++activations; });
    QTemporaryDir workingDir;
    ProgramCopy program(true);
    QProcess second;
    program.start(second, key, {QStringLiteral("пробы 1/sample.chr")}, true, workingDir.path());
    QVERIFY(finishes(second));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY2(second.readAllStandardOutput().isEmpty(), "the second copy showed its window");
    // A copy ends only once the running one has acknowledged the request,
    // which it does right before it acts on it.
    QCOMPARE(activations, 1);
    QCOMPARE(handed,
             QStringList{QDir(workingDir.path()).filePath(QStringLiteral("пробы 1/sample.chr"))});
    QTRY_VERIFY(!window.isMinimized());
    QVERIFY(window.isVisible());

    // Without a file, only the request to come forward.
    QProcess third;
    program.start(third, key, {}, true);
    QVERIFY(finishes(third));
    QCOMPARE(third.exitCode(), 0);
    QCOMPARE(activations, 2);
    QCOMPARE(handed.size(), 1);
}

void TestApp::crashedCopyDoesNotBlock()
{
    const QString key = uniqueKey();
    ProgramCopy program(true);

    QProcess crashed;
    program.start(crashed, key);
    QVERIFY(crashed.waitForStarted());
    // Wait until it listens, then kill it without letting it clean up.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QLocalSocket probe;
            probe.connectToServer(PrevInstUnit::serverName(PrevInstUnit::instanceKey() + key));
            return probe.waitForConnected(100);
        }(),
        15000);
    crashed.kill();
    QVERIFY(crashed.waitForFinished());

    QProcess next;
    program.start(next, key, {}, true);
    QVERIFY(finishes(next));
    QCOMPARE(next.exitCode(), 0);
    QVERIFY2(next.readAllStandardOutput().contains("Идентификация смесей"),
             "the next start did not come up after a crashed copy");
}

void TestApp::unusableDatabase()
{
    // A file that is not a catalogue: an error box with the reason, no window.
    ProgramCopy program(false);
    QFile junk(program.databasePath());
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();

    QProcess process;
    program.start(process, uniqueKey(), {}, true);
    QVERIFY(finishes(process));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("Невозможно открыть базу данных : ")), qPrintable(err));
    QVERIFY(process.readAllStandardOutput().isEmpty());
}

void TestApp::damagedDatabaseSaid_data()
{
    QTest::addColumn<int>("bigGrade");
    QTest::addColumn<bool>("windowShown");
    // The chain reads the first grade's components at start: rows on the
    // damaged page stop the start; rows elsewhere let the window come up, and
    // the check of the whole file finds the damage.
    QTest::newRow("read at start") << 1 << false;
    QTest::newRow("found by the check") << 2 << true;
}

void TestApp::damagedDatabaseSaid()
{
    QFETCH(int, bigGrade);
    QFETCH(bool, windowShown);
    ProgramCopy program(true);
    {
        RawConnection raw(program.databasePath());
        raw.exec(QStringLiteral("INSERT INTO Themes (Theme, Name) VALUES (1, 'Бензины')"));
        raw.exec(QStringLiteral("INSERT INTO Mixs (Mix, Name, Theme) VALUES (1, 'А', 1),"
                                " (2, 'Б', 1)"));
        raw.exec(QStringLiteral("INSERT INTO Components (Mix, Name) VALUES (%1, 'a'), (%1, 'b')")
                     .arg(3 - bigGrade));
        raw.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                                " WHERE i < 3000) INSERT INTO Components (Mix, Name)"
                                " SELECT %1, 'Компонент ' || i FROM n")
                     .arg(bigGrade));
    }
    CatalogueDamage::overwriteLastLeaf(program.databasePath(), QStringLiteral("Components"));

    QProcess process;
    program.start(process, uniqueKey(), {}, true);
    QVERIFY(finishes(process));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), windowShown ? 0 : 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("Каталог %1 повреждён").arg(program.databasePath())),
             qPrintable(err));
    QCOMPARE(!process.readAllStandardOutput().isEmpty(), windowShown);
}

// The lock and the socket live in the user's runtime folder, closed to
// everyone else, and nothing of the guard is in the shared temporary folder.
void TestApp::guardFilesInPrivateFolder()
{
    const QString key = PrevInstUnit::instanceKey() + uniqueKey();
    PrevInstUnit guard(key);
    QVERIFY(guard.IsFirstInstance());
    const QString folder = PrevInstUnit::privateFolder();
    QVERIFY(!folder.isEmpty());
    const QFileInfo info(folder);
    QVERIFY(info.isDir());
    QCOMPARE(info.ownerId(), ::getuid());
    QCOMPARE(info.permissions()
                 & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                    | QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
    QVERIFY(QFileInfo::exists(folder + QLatin1Char('/') + key + QStringLiteral(".lock")));
    QVERIFY(QFileInfo::exists(folder + QLatin1Char('/') + key));
    QVERIFY(QDir::temp()
                .entryList({key + QLatin1Char('*')}, QDir::AllEntries | QDir::System | QDir::Hidden)
                .isEmpty());
}

// Another local user who takes the guard's old names in the shared /tmp (a held
// lock file, a listening socket) neither stops the program nor hears from it.
void TestApp::othersNamesInSharedTempDoNotBlock()
{
    const QString key = uniqueKey();
    const QString shared = QDir::temp().filePath(PrevInstUnit::instanceKey() + key);
    QLockFile squatter(shared + QStringLiteral(".lock"));
    QVERIFY(squatter.tryLock(0));
    QLocalServer listener;
    QVERIFY(listener.listen(shared));
    int heard = 0;
    connect(&listener, &QLocalServer::newConnection, this, [&] { ++heard; });

    ProgramCopy program(true);
    QProcess process;
    program.start(process, key, {}, true);
    QVERIFY(finishes(process));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(process.readAllStandardOutput().contains("Идентификация смесей"),
             "the program did not come up");
    QCOMPARE(heard, 0);
}

void TestApp::unusableRuntimeFolderStartsAnyway_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("runtime folder is a file") << "file";
    QTest::newRow("runtime folder of another user") << "foreign";
}

// A runtime folder that is no private folder of the user is not used; the
// program still comes up.
void TestApp::unusableRuntimeFolderStartsAnyway()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString runtime = dir.filePath(QStringLiteral("runtime"));
    if (kind == QLatin1String("file")) {
        QFile file(runtime);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        if (::getuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QVERIFY(QDir().mkdir(runtime));
        QVERIFY(::chown(QFile::encodeName(runtime).constData(), 65534, 65534) == 0);
        QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
    }
    ProgramCopy program(true);
    program.setEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    QProcess process;
    program.start(process, uniqueKey(), {}, true);
    QVERIFY(finishes(process));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(process.readAllStandardOutput().contains("Идентификация смесей"),
             "the program did not come up");
}

// A lock that cannot be created: the program goes on, unguarded, every time.
void TestApp::guardThatCannotBeSetUpLetsTheProgramStart()
{
    const QString key = QStringLiteral("no/such/folder/") + PrevInstUnit::instanceKey();
    PrevInstUnit first(key);
    QVERIFY(first.IsFirstInstance());
    PrevInstUnit second(key);
    QVERIFY(second.IsFirstInstance());
}

// A program of the user's opens more connections to the running copy's socket
// than the copy has file handles for, and sends nothing. The copy keeps
// listening: a later copy is heard during the flood, the idle connections are
// closed, and a later copy is heard after it.
void TestApp::floodedSocketKeepsListening()
{
    const QString suffix = uniqueKey();
    const QString key = PrevInstUnit::instanceKey() + suffix;
    QProcess holder;
    // Four handles to spare, connections idle for at most 200 ms.
    holder.start(QStringLiteral(INSTANCEHOLDER_PATH),
                 {key, QStringLiteral("200"), QStringLiteral("4")});
    QCOMPARE(nextLine(holder), QStringLiteral("listening"));
    const QString server = PrevInstUnit::serverName(key);

    std::vector<std::unique_ptr<QLocalSocket>> flood;
    for (int i = 0; i < 40; ++i) {
        flood.push_back(std::make_unique<QLocalSocket>());
        flood.back()->connectToServer(server);
        QVERIFY(flood.back()->waitForConnected(5000));
    }

    ProgramCopy program(true);
    QProcess during;
    program.start(during, suffix, {QStringLiteral("/data/during.chr")}, true);
    const QString heard = nextLine(holder);
    if (heard != QLatin1String("activated"))
        finishes(during);
    QVERIFY2(heard == QLatin1String("activated"),
             qPrintable(heard + QStringLiteral("; the copy said: ")
                        + QString::fromUtf8(during.readAllStandardError())));
    QCOMPARE(nextLine(holder), QStringLiteral("open /data/during.chr"));
    QVERIFY(finishes(during));
    QCOMPARE(during.exitCode(), 0);
    QVERIFY2(during.readAllStandardOutput().isEmpty(), "the copy started beside the running one");

    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(flood.cbegin(), flood.cend(),
                                         [](const auto &socket) {
                                             return socket->state()
                                                    == QLocalSocket::UnconnectedState;
                                         }),
                             30000);
    QVERIFY(QFileInfo::exists(server));

    QProcess after;
    program.start(after, suffix, {}, true);
    QCOMPARE(nextLine(holder), QStringLiteral("activated"));
    QVERIFY(finishes(after));
    QCOMPARE(after.exitCode(), 0);
    QVERIFY2(after.readAllStandardOutput().isEmpty(), "the copy started beside the running one");
    holder.kill();
    holder.waitForFinished();
}

void TestApp::settingsThatAreNoFileAreIgnored_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("the program's settings") << "Orvikon/VelmarIdent.conf";
    QTest::newRow("the organisation's settings") << "Orvikon.conf";
}

// A FIFO where a settings file should be would block the start for ever: the
// program comes up without reading it, says so on stderr, and leaves it alone.
void TestApp::settingsThatAreNoFileAreIgnored()
{
    QFETCH(QString, file);
    ProgramCopy program(true);
    const QString path = program.configFolder() + QLatin1Char('/') + file;
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    QProcess process;
    program.start(process, uniqueKey(), {}, true);
    QVERIFY2(finishes(process), "the start hangs on the settings");
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(process.readAllStandardOutput().contains("Идентификация смесей"));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("settings file %1 is not a regular file").arg(path)),
             qPrintable(err));
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
}

QTEST_MAIN(TestApp)
#include "test_app.moc"
