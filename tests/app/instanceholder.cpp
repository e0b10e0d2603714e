// The running copy as far as the single-instance guard goes, for tests that
// starve it of file handles: it takes the guard under the key given, with the
// idle timeout given (ms), lowers its own limit of open files to the handles it
// holds plus the spare given, says "listening", and then writes "activated" and
// "open <file>" for each request of a later copy.
//   instanceholder KEY IDLE_MS SPARE
#include "previnstunit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <sys/resource.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        out << "usage: instanceholder KEY IDLE_MS SPARE" << Qt::endl;
        return 1;
    }
    const QString key = args.at(1);
    PrevInstUnit guard(key);
    guard.setIdleTimeout(args.at(2).toInt());
    if (!guard.IsFirstInstance() || !QFileInfo::exists(PrevInstUnit::serverName(key))) {
        out << "not guarding" << Qt::endl;
        return 1;
    }
    QObject::connect(&guard, &PrevInstUnit::activationRequested,
                     [&out] { out << "activated" << Qt::endl; });
    QObject::connect(&guard, &PrevInstUnit::openRequested,
                     [&out](const QString &file) { out << "open " << file << Qt::endl; });

    const rlim_t held = QDir(QStringLiteral("/proc/self/fd"))
                            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                            .size();
    const rlimit limit{held + args.at(3).toULong(), held + args.at(3).toULong()};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        out << "cannot lower the limit" << Qt::endl;
        return 1;
    }
    out << "listening" << Qt::endl;
    return app.exec();
}
