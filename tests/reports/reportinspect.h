#pragma once

#include "preparedreport.h"

#include <QString>
#include <QStringList>

// Reading prepared pages in tests: the text items, where they are.
namespace ReportInspect {

struct Found {
    int page = -1; // 0-based
    const PreparedItem *item = nullptr;
    explicit operator bool() const { return item != nullptr; }
};

// The texts of the text items of one page (or of all pages, page -1), in
// printing order.
QStringList texts(const PreparedReport &report, int page = -1);
// The first text item whose whole text is text, from page onwards.
Found find(const PreparedReport &report, const QString &text, int fromPage = 0);
// The first item of that name.
Found findNamed(const PreparedReport &report, const QString &name);
// How many text items have this text.
int count(const PreparedReport &report, const QString &text);
// The printed lines of an item joined with "\n".
QString printedLines(const PreparedItem &item);

} // namespace ReportInspect
