#include "exportleftovers.h"

#include "stagedfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <unistd.h>

namespace ExportLeftovers {

namespace {

const QString Prefix = QStringLiteral(".velmar-export-");
const QString LibraryPrefix = QStringLiteral(".velmar-library-");

// The start time of process pid in clock ticks since boot (the 22nd field
// of /proc/<pid>/stat), or empty when there is no such process.
QByteArray startTimeOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The command name (2nd field) is in parentheses and may hold blanks.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // Field 3 (the state) is the first after the name.
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}

// The host name as it may stand in a file name.
QString hostPart()
{
    QString host = QSysInfo::machineHostName();
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9.]"));
    host.replace(unsafe, QStringLiteral("_"));
    return host.isEmpty() ? QStringLiteral("_") : host;
}

QString ownPart()
{
    static const QString own = QStringLiteral("%1-%2-%3")
                                   .arg(hostPart())
                                   .arg(::getpid())
                                   .arg(QString::fromLatin1(startTimeOf(::getpid())));
    return own;
}

QString notesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/velmarident/export-folders");
}

QString noteName(const QString &folder)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// True when a temporary file or folder of that name may still be written by
// its owner.
bool ownerMayLive(const QString &name)
{
    // ".velmar-export-<host>-<pid>-<start>-XXXXXX.tmp" or
    // ".velmar-library-<host>-<pid>-<start>-XXXXXX"
    static const QRegularExpression form(
        QStringLiteral("^\\.velmar-(?:export|library)-(.+)-(\\d+)-(\\d+)-[^-.]+(?:\\.tmp)?$"));
    const QRegularExpressionMatch match = form.match(name);
    // A name of another form is no one's this program knows.
    if (!match.hasMatch())
        return true;
    // Another machine's process (a shared folder) cannot be asked.
    if (match.captured(1) != hostPart())
        return true;
    return startTimeOf(match.captured(2).toLongLong()) == match.captured(3).toLatin1();
}

bool holdsLeftovers(const QString &folder)
{
    return !QDir(folder)
                .entryList({Prefix + QLatin1Char('*'), LibraryPrefix + QLatin1Char('*')},
                           QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoSymLinks)
                .isEmpty();
}

} // namespace

QString temporaryTemplate(const QString &folder)
{
    return folder + QLatin1Char('/') + Prefix + ownPart() + QStringLiteral("-XXXXXX.tmp");
}

QString folderTemplate(const QString &folder)
{
    return folder + QLatin1Char('/') + LibraryPrefix + ownPart() + QStringLiteral("-XXXXXX");
}

void clean(const QString &folder)
{
    const QDir dir(folder);
    const QStringList files =
        dir.entryList({Prefix + QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
    for (const QString &name : files) {
        if (!ownerMayLive(name))
            QFile::remove(dir.filePath(name));
    }
    const QStringList folders = dir.entryList({LibraryPrefix + QLatin1Char('*')},
                                              QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &name : folders) {
        if (!ownerMayLive(name))
            QDir(dir.filePath(name)).removeRecursively();
    }
    StagedFiles::recoverAbandoned(folder);
}

void note(const QString &folder)
{
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    const QString notes = notesFolder();
    const QString path = notes + QLatin1Char('/') + noteName(absolute);
    if (QFileInfo::exists(path) || !QDir().mkpath(notes))
        return;
    // A list that cannot be written costs only the cleaning at start.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(absolute.toUtf8());
        file.commit();
    }
}

void forget(const QString &folder)
{
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    if (!holdsLeftovers(absolute))
        QFile::remove(notesFolder() + QLatin1Char('/') + noteName(absolute));
}

void cleanNoted()
{
    const QDir notes(notesFolder());
    const QStringList names = notes.entryList(QDir::Files);
    for (const QString &name : names) {
        QFile note(notes.filePath(name));
        if (!note.open(QIODevice::ReadOnly))
            continue;
        const QString folder = QString::fromUtf8(note.read(64 * 1024));
        note.close();
        if (QFileInfo(folder).isDir())
            clean(folder);
        if (!QFileInfo(folder).isDir() || !holdsLeftovers(folder))
            QFile::remove(notes.filePath(name));
    }
}

} // namespace ExportLeftovers
