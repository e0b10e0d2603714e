#include "recentchromfiles.h"

#include <QSettings>
#include <QStringList>

namespace {

const QString key = QStringLiteral("MainForm/RecentChroms");

QSettings settings()
{
    return QSettings(QStringLiteral("Orvikon"), QStringLiteral("VelmarIdent"));
}

// Stored as "<source>|<file name>": the name may hold any character but the
// source is one digit.
void store(const QList<RecentChromFiles::Entry> &list)
{
    QStringList values;
    for (const RecentChromFiles::Entry &e : list)
        values << QString::number(e.concNumber) + QLatin1Char('|') + e.fileName;
    settings().setValue(key, values);
}

} // namespace

namespace RecentChromFiles {

QList<Entry> entries()
{
    QList<Entry> list;
    const QStringList values = settings().value(key).toStringList();
    for (const QString &value : values) {
        const qsizetype bar = value.indexOf(QLatin1Char('|'));
        bool ok = false;
        const int source = value.left(bar).toInt(&ok);
        if (bar < 0 || !ok || source < 1 || source > 4 || bar + 1 >= value.size())
            continue; // not written by this program: passed over
        list << Entry{value.mid(bar + 1), source};
        if (list.size() == MaxEntries)
            break;
    }
    return list;
}

void add(const QString &AFileName, int AConcNumber)
{
    QList<Entry> list = entries();
    if (!list.isEmpty() && list.first().fileName == AFileName
        && list.first().concNumber == AConcNumber)
        return; // already first: nothing to write
    list.removeIf([&](const Entry &e) { return e.fileName == AFileName; });
    list.prepend(Entry{AFileName, AConcNumber});
    while (list.size() > MaxEntries)
        list.removeLast();
    store(list);
}

void remove(const QString &AFileName)
{
    QList<Entry> list = entries();
    list.removeIf([&](const Entry &e) { return e.fileName == AFileName; });
    store(list);
}

} // namespace RecentChromFiles
