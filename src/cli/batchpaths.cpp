#include "batchpaths.h"

#include "chromformat.h"
#include "velmarerror.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace BatchPaths {

namespace {

using Patterns = QList<QRegularExpression>;

bool isChromName(const QString &name, const Patterns &include)
{
    if (IsChromFolderName(name))
        return true;
    return std::any_of(include.begin(), include.end(), [&](const QRegularExpression &pattern) {
        return pattern.match(name).hasMatch();
    });
}

// Names in the order a person expects: letter case and digits as numbers
// ("probe2" before "probe10") do not decide unless all else is equal.
void sortNames(QStringList &names)
{
    QCollator collator(QLocale::c());
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
}

// A path inside the folder as the user spelled the folder.
QString joined(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

void walk(const QString &folder, bool recursive, const Patterns &include, QStringList &files,
          QStringList &problems)
{
    QDir dir(folder);
    if (!dir.isReadable()) {
        problems << folder + QStringLiteral(": the folder cannot be read");
        return;
    }
    QStringList chroms = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    chroms.erase(std::remove_if(chroms.begin(), chroms.end(),
                                [&](const QString &name) { return !isChromName(name, include); }),
                 chroms.end());
    sortNames(chroms);
    for (const QString &name : std::as_const(chroms))
        files << joined(folder, name);
    if (!recursive)
        return;
    QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    sortNames(folders);
    for (const QString &name : std::as_const(folders)) {
        const QString sub = joined(folder, name);
        // A link to a folder could lead back up the tree: walk real folders only.
        if (QFileInfo(sub).isSymLink())
            continue;
        walk(sub, recursive, include, files, problems);
    }
}

// Reads the list to its end in blocks, as a pipe gives it (a process
// substitution, a FIFO, standard input): what is not there yet is waited for,
// and only the end of the stream ends the list. A line is at most MaxLineBytes
// long: anything longer (a stream of zeros, a binary file) is no list of
// paths, and is refused as soon as it is seen instead of filling memory.
QStringList linesOf(QIODevice &file, const QString &name)
{
    QStringList list;
    QByteArray line;
    qint64 number = 1;
    const auto take = [&] {
        while (line.endsWith('\r'))
            line.chop(1);
        if (line.contains('\0'))
            throw VelmarError(QStringLiteral("%1: строка %2 содержит нулевой байт; это не список "
                                             "путей")
                                  .arg(name)
                                  .arg(number),
                              {}, VelmarError::Kind::File);
        if (!line.isEmpty())
            list << QString::fromUtf8(line);
        line.clear();
        ++number;
    };
    char block[64 * 1024];
    for (;;) {
        const qint64 got = file.read(block, sizeof block);
        if (got < 0)
            throw VelmarError(QStringLiteral("%1: %2").arg(name, file.errorString()), {},
                              VelmarError::Kind::File);
        if (got == 0)
            break;
        qint64 from = 0;
        while (from < got) {
            const char *end =
                static_cast<const char *>(std::memchr(block + from, '\n', got - from));
            const qint64 upTo = end ? end - block : got;
            line.append(block + from, upTo - from);
            if (line.size() > MaxLineBytes)
                throw VelmarError(QStringLiteral("%1: строка %2 длиннее любого пути (больше %3 "
                                                 "байт); это не список путей")
                                      .arg(name)
                                      .arg(number)
                                      .arg(MaxLineBytes),
                                  {}, VelmarError::Kind::File);
            from = upTo;
            if (end) {
                take();
                ++from;
            }
        }
    }
    if (!line.isEmpty())
        take();
    return list;
}

} // namespace

Expanded expand(const QStringList &paths, bool recursive, const QStringList &include)
{
    Patterns patterns;
    for (const QString &glob : include)
        patterns << QRegularExpression(QRegularExpression::wildcardToRegularExpression(glob),
                                       QRegularExpression::CaseInsensitiveOption);
    Expanded result;
    for (const QString &path : paths) {
        if (!QFileInfo(path).isDir()) {
            result.files << path; // the identification says what is wrong with it
            continue;
        }
        const qsizetype before = result.files.size();
        walk(path, recursive, patterns, result.files, result.problems);
        if (result.files.size() == before)
            result.problems << path + QStringLiteral(": no *.chr or *.cdf files");
    }
    return result;
}

QStringList readList(std::FILE *stream, const QString &name)
{
    QFile file;
    if (!file.open(stream, QIODevice::ReadOnly))
        throw VelmarError(QStringLiteral("%1: %2").arg(name, file.errorString()), {},
                          VelmarError::Kind::File);
    return linesOf(file, name);
}

QStringList readList(const QString &listFile)
{
    if (listFile == QLatin1String("-"))
        return readList(stdin, QStringLiteral("standard input"));
    QFile file(listFile);
    if (QFileInfo(listFile).isDir() || !file.open(QIODevice::ReadOnly))
        throw VelmarError(
            QStringLiteral("%1: %2").arg(listFile, QFileInfo(listFile).isDir()
                                                       ? QStringLiteral("it is a directory")
                                                       : file.errorString()),
            {}, VelmarError::Kind::File);
    return linesOf(file, listFile);
}

} // namespace BatchPaths
