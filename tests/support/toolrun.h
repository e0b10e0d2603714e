#pragma once

#include <QString>
#include <QStringList>

// One finished run of a program: its exit code (-1 when it crashed or did
// not end in time) and what it wrote.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs program with arguments and waits at most timeoutMs; a run that does
// not end by then is killed and comes back with exit code -1 and no output.
ToolRun runTool(const QString &program, const QStringList &arguments, int timeoutMs);
