#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

// What the kernel counted for one finished child process: its peak resident
// memory, its wall time and its wait status.
struct ChildUsage {
    long maxRssKb = 0;
    double seconds = 0;
    int status = -1;

    bool succeeded() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// Runs a program with the benchmark's environment and waits for it. The
// memory figure is the child's alone, which a QProcess run would not give.
inline ChildUsage runMeasured(const QString &program, const QStringList &arguments)
{
    std::vector<QByteArray> args{program.toLocal8Bit()};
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
    ChildUsage usage;
    rusage resources{};
    if (wait4(pid, &usage.status, 0, &resources) != pid)
        qFatal("lost %s", argv[0]);
    usage.seconds = timer.nsecsElapsed() / 1e9;
    usage.maxRssKb = resources.ru_maxrss;
    return usage;
}
