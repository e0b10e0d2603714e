#pragma once

#include <QList>
#include <QString>

// The chromatograms opened last, newest first, with the concentration source
// each was opened for; kept in the settings group "MainForm" as "RecentChroms".
namespace RecentChromFiles {

constexpr int MaxEntries = 5;

struct Entry {
    QString fileName;
    int concNumber = 1;
};

QList<Entry> entries();
// Puts the file first (once, whatever source it had before), keeping at most
// MaxEntries.
void add(const QString &AFileName, int AConcNumber);
void remove(const QString &AFileName);

} // namespace RecentChromFiles
