// Time from process start to the first painted frame of the main window
// (offscreen platform), median of several alternating runs of:
//   - a minimal Qt Widgets program showing one empty QMainWindow (yardstick);
//   - the same window holding one table of short texts (a second yardstick,
//     for reference: what drawing any text at all adds);
//   - VelmarIdent2 on the example catalogue (it opens on the grades page);
//   - VelmarIdent2 on the example catalogue plus a type of 5,000 grades that
//     is current at start, so the grades page opens on 5,000 rows.
// Passes when the program takes at most 1.5 times the yardstick, and the big
// catalogue at most 1.5 times the example one.
#include "benchmedian.h"
#include "examplecatalogue.h"
#include "scripteddialogs.h"
#include "storeconnection.h"
#include "tdbmodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Grades = 5000;
constexpr int Runs = 9;
const QString bigType = QStringLiteral("Большой тип");

// A folder with a copy of the program, a catalogue beside it and its own
// settings, in which the type `type` was current at the last exit.
class ProgramFolder
{
public:
    explicit ProgramFolder(const QString &type)
    {
        QFile::copy(QStringLiteral(VELMARIDENT2_EXE), exe());
        QFile::setPermissions(exe(), QFile::permissions(exe()) | QFile::ExeOwner);
        ScriptedDialogs dialogs;
        ExampleCatalogue::create(database());
        QSettings settings(configFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("MainForm/Type"), type);
    }

    QString exe() const { return m_dir.filePath(QStringLiteral("VelmarIdent2")); }
    QString database() const { return m_dir.filePath(QStringLiteral("velmarbase2.db")); }
    QString config() const { return m_dir.filePath(QStringLiteral("config")); }
    QString configFile() const { return config() + QStringLiteral("/Orvikon/VelmarIdent.conf"); }

private:
    QTemporaryDir m_dir;
};

void addBigType(const QString &database)
{
    ScriptedDialogs dialogs;
    TDBModule module(database);
    const int theme = module.InsertTheme(bigType, {});
    QSqlDatabase db = moduleConnection(module);
    db.transaction();
    QSqlQuery mix(db);
    mix.prepare(QStringLiteral("INSERT INTO Mixs (Name, Theme, Comment) VALUES (?, ?, ?)"));
    for (int g = 0; g < Grades; ++g) {
        mix.addBindValue(QStringLiteral("Сорт %1").arg(g + 1));
        mix.addBindValue(theme);
        mix.addBindValue(QStringLiteral("Описание сорта %1").arg(g + 1));
        if (!mix.exec())
            qFatal("%s", qPrintable(mix.lastError().text()));
    }
    db.commit();
}

// Milliseconds from starting the program to its "painted" line.
// The runtime folder of a desktop session lives in memory (/run/user/UID);
// the program keeps its instance lock there, written and synced at every
// start. Without a session (CI, root) Qt would fall back to a folder on disk,
// whose sync time says nothing about the program.
QString sessionRuntimeDir()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/velmar-bench-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/velmar-bench-XXXXXX"));
    return dir.path();
}

double timeToPaint(const QString &exe, const QString &config, const QStringList &args = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), sessionRuntimeDir());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELMAR_EXIT_AFTER_PAINT"), QStringLiteral("1"));
    env.insert(QStringLiteral("VELMAR_INSTANCE_KEY"),
               QStringLiteral("-bench-%1").arg(QCoreApplication::applicationPid()));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(exe, args);
    QByteArray out;
    while (!out.contains("painted")) {
        if (!process.waitForReadyRead(30000))
            qFatal("%s did not paint: %s", qPrintable(exe),
                   process.readAllStandardError().constData());
        out += process.readAllStandardOutput();
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    process.waitForFinished(30000);
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    QTemporaryDir emptyConfig;
    ProgramFolder example(QString{});
    ProgramFolder big(bigType);
    addBigType(big.database());

    std::vector<double> empty, table, small, large;
    for (int run = 0; run < Runs; ++run) {
        empty.push_back(timeToPaint(QStringLiteral(EMPTYWINDOW_EXE), emptyConfig.path()));
        table.push_back(timeToPaint(QStringLiteral(EMPTYWINDOW_EXE), emptyConfig.path(),
                                    {QStringLiteral("table")}));
        small.push_back(timeToPaint(example.exe(), example.config()));
        large.push_back(timeToPaint(big.exe(), big.config()));
    }

    const double e = median(empty), t = median(table), s = median(small), l = median(large);
    std::printf("start to first paint, median of %d runs (offscreen):\n", Runs);
    std::printf("  empty QMainWindow            %8.1f ms\n", e);
    std::printf("  QMainWindow with one table   %8.1f ms  (%.2f x empty window)\n", t, t / e);
    std::printf("  VelmarIdent2, example        %8.1f ms  (%.2f x empty window, limit 1.5;"
                " %.2f x one table)\n",
                s, s / e, s / t);
    std::printf("  VelmarIdent2, %d grades    %8.1f ms  (%.2f x example, limit 1.5)\n", Grades, l,
                l / s);
    const bool ok = s <= 1.5 * e && l <= 1.5 * s;
    std::printf("%s\n", ok ? "ok" : "TOO SLOW");
    return ok ? 0 : 1;
}
