// Peak memory of `velmarident report result --range all` for 100, 1,000 and
// 10,000 matching grades: the example catalogue with the diesel grade "ДТ-Л"
// copied until that many grades match the example diesel chromatogram. Each
// report runs as its own process; its peak resident memory is the kernel's
// count for the finished child.
// usage: bench_reportmemory [--tool VELMARIDENT] [COUNT...]
#include "benchsql.h"
#include "sqlstatement.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

const QString DieselType = QStringLiteral("Дизельное топливо");

void run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
}

// Copies the grade "ДТ-Л" of the diesel type until `matching` copies of it
// are in the type, with its components and ratios.
void copyGrade(const QString &dbPath, int matching)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("b"));
        db.setDatabaseName(dbPath);
        if (!db.open())
            qFatal("%s", qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT m.Mix, m.Theme FROM Mixs m JOIN Themes t ON "
                                     "t.Theme = m.Theme WHERE t.Name = ? AND m.Name = 'ДТ-Л'"));
        query.addBindValue(DieselType);
        exec(query);
        if (!query.next())
            qFatal("no grade ДТ-Л in the example catalogue");
        const int source = query.value(0).toInt();
        const int theme = query.value(1).toInt();

        struct Component {
            int key;
            QVariantList values;
        };
        std::vector<Component> components;
        query.prepare(QStringLiteral("SELECT Component, Name, GostName, MinConc, MaxConc, IsGroup, "
                                     "Enabled FROM Components WHERE Mix = ?"));
        query.addBindValue(source);
        exec(query);
        while (query.next())
            components.push_back({query.value(0).toInt(),
                                  {query.value(1), query.value(2), query.value(3), query.value(4),
                                   query.value(5), query.value(6)}});
        std::vector<QVariantList> ratios;
        query.prepare(QStringLiteral(
            "SELECT CompIndex1, CompIndex2, MinConc, MaxConc, Enabled FROM Divides WHERE Mix = ?"));
        query.addBindValue(source);
        exec(query);
        while (query.next())
            ratios.push_back(
                {query.value(0), query.value(1), query.value(2), query.value(3), query.value(4)});

        db.transaction();
        QSqlQuery mix(db);
        mix.prepare(QStringLiteral("INSERT INTO Mixs (Name, Theme, Comment) VALUES (?, ?, '')")
                    + SqlStatement::returning(QStringLiteral("Mix")));
        QSqlQuery component(db);
        component.prepare(QStringLiteral("INSERT INTO Components (Mix, Name, GostName, MinConc, "
                                         "MaxConc, IsGroup, Enabled) VALUES (?, ?, ?, ?, ?, ?, ?)")
                          + SqlStatement::returning(QStringLiteral("Component")));
        QSqlQuery ratio(db);
        ratio.prepare(QStringLiteral("INSERT INTO Divides (Mix, CompIndex1, CompIndex2, MinConc, "
                                     "MaxConc, Enabled) VALUES (?, ?, ?, ?, ?, ?)"));
        for (int copy = 1; copy < matching; ++copy) {
            mix.addBindValue(QStringLiteral("ДТ-Л копия %1").arg(copy));
            mix.addBindValue(theme);
            const int key = insertedKey(db, mix);
            QHash<int, int> newKeys;
            for (const Component &c : components) {
                component.addBindValue(key);
                for (const QVariant &value : c.values)
                    component.addBindValue(value);
                newKeys.insert(c.key, insertedKey(db, component));
            }
            for (const QVariantList &r : ratios) {
                ratio.addBindValue(key);
                ratio.addBindValue(newKeys.value(r[0].toInt()));
                ratio.addBindValue(newKeys.value(r[1].toInt()));
                for (int i = 2; i < r.size(); ++i)
                    ratio.addBindValue(r[i]);
                exec(ratio);
            }
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("b"));
}

struct Usage {
    long maxRssKb = 0;
    double seconds = 0;
    int status = -1;
};

// Runs the tool and waits for it, with the kernel's account of its memory.
Usage measure(const QString &tool, const QStringList &arguments)
{
    std::vector<QByteArray> args{tool.toLocal8Bit()};
    for (const QString &argument : arguments)
        args.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        qFatal("cannot start %s", argv[0]);
    Usage usage;
    rusage resources{};
    if (wait4(pid, &usage.status, 0, &resources) != pid)
        qFatal("lost %s", argv[0]);
    usage.seconds = timer.nsecsElapsed() / 1e9;
    usage.maxRssKb = resources.ru_maxrss;
    return usage;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QString tool = QStringLiteral(VELMARIDENT_EXE);
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--tool")) {
        tool = arguments.at(1);
        arguments = arguments.mid(2);
    }
    std::vector<int> counts;
    for (const QString &argument : std::as_const(arguments))
        counts.push_back(argument.toInt());
    if (counts.empty())
        counts = {100, 1000, 10000};

    QTemporaryDir folder;
    const QString chromatogram = folder.filePath(QStringLiteral("diesel.chr"));
    run(QStringLiteral(MAKECHROM_EXE), {QStringLiteral(DIESEL_JSON), chromatogram});

    std::printf("tool: %s\n", qPrintable(QFileInfo(tool).absoluteFilePath()));
    // The tool prints each file's page count before its line.
    std::printf("%16s %14s %10s %14s\n", "matching grades", "peak memory", "time", "PDF size");
    for (const int count : counts) {
        const QString db = folder.filePath(QStringLiteral("grades%1.db").arg(count));
        run(tool, {QStringLiteral("init-db"), db, QStringLiteral("--example")});
        copyGrade(db, count);
        const QString pdf = folder.filePath(QStringLiteral("result%1.pdf").arg(count));
        const Usage usage = measure(
            tool, {QStringLiteral("--db"), db, QStringLiteral("report"), QStringLiteral("result"),
                   QStringLiteral("--type"), DieselType, QStringLiteral("--range"),
                   QStringLiteral("all"), chromatogram, QStringLiteral("-o"), pdf});
        const bool ok = WIFEXITED(usage.status) && WEXITSTATUS(usage.status) == 0;
        std::printf("%16d %11.1f MB %8.1f s %11.1f MB%s\n", count, usage.maxRssKb / 1024.0,
                    usage.seconds, QFileInfo(pdf).size() / 1048576.0,
                    ok ? "" : "  (the tool failed)");
        std::fflush(stdout);
        QFile::remove(pdf);
        QFile::remove(db);
    }
    return 0;
}
