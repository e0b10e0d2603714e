#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A program run with a limit on its address space (ulimit -v), as a machine
// short of memory would run it: its allocations fail beyond the limit.
namespace MemoryLimit {

struct Run {
    int exitCode = -1; // -2 when it did not end normally
    QByteArray out;
    QString err;
};

// Runs program with args (through /bin/sh) in at most kib KiB of address space.
Run run(qint64 kib, const QString &program, const QStringList &args);

// The least address space, in KiB to within 2 MiB, in which program with args
// ends with exit code 0: what the program itself needs for a small task, to
// which a test adds what a larger one may use. -1 when 4 GiB do not do.
qint64 least(const QString &program, const QStringList &args);

} // namespace MemoryLimit
