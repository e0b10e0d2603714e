#include "memorylimit.h"

#include <QProcess>

namespace MemoryLimit {

Run run(qint64 kib, const QString &program, const QStringList &args)
{
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"),
                QStringList{QStringLiteral("-c"),
                            QStringLiteral("ulimit -v %1 && exec \"$0\" \"$@\"").arg(kib), program}
                    + args);
    Run result;
    if (!shell.waitForFinished(300000)) {
        shell.kill();
        shell.waitForFinished();
        return result;
    }
    result.exitCode = shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -2;
    result.out = shell.readAllStandardOutput();
    result.err = QString::fromUtf8(shell.readAllStandardError());
    return result;
}

qint64 least(const QString &program, const QStringList &args)
{
    qint64 low = 16 * 1024;
    qint64 high = 4 * 1024 * 1024;
    if (run(high, program, args).exitCode != 0)
        return -1;
    while (high - low > 2048) {
        const qint64 middle = (low + high) / 2;
        if (run(middle, program, args).exitCode == 0)
            high = middle;
        else
            low = middle;
    }
    return high;
}

} // namespace MemoryLimit
