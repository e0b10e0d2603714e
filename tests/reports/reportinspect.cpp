/*
 * Reads prepared report pages for test assertions. Each function visits pages in index order and
 * each page's items in stored order, so "first" means lowest page, then earliest item. A Found
 * holds a 0-based page and a pointer into the report's own items, so it is only usable while that
 * report exists.
 */
#include "reportinspect.h"

namespace ReportInspect {

QStringList texts(const PreparedReport &report, int page)
{
    QStringList result;
    for (int p = 0; p < report.pageCount(); ++p) {
        // Any negative page means all pages; a page past the end yields an empty list.
        if (page >= 0 && p != page)
            continue;
        for (const PreparedItem &item : report.pages[std::size_t(p)].items)
            if (item.kind == PreparedItem::Kind::Text)
                result << item.text;
    }
    return result;
}

Found find(const PreparedReport &report, const QString &text, int fromPage)
{
    // A negative fromPage is treated as 0.
    for (int p = std::max(0, fromPage); p < report.pageCount(); ++p)
        for (const PreparedItem &item : report.pages[std::size_t(p)].items)
            if (item.kind == PreparedItem::Kind::Text && item.text == text)
                return {p, &item};
    // No match gives page -1 and a null item, which tests as false.
    return {};
}

Found findNamed(const PreparedReport &report, const QString &name)
{
    // Matches on name regardless of item kind, unlike the text searches.
    for (int p = 0; p < report.pageCount(); ++p)
        for (const PreparedItem &item : report.pages[std::size_t(p)].items)
            if (item.name == name)
                return {p, &item};
    return {};
}

int count(const PreparedReport &report, const QString &text)
{
    int result = 0;
    for (const PreparedPage &page : report.pages)
        for (const PreparedItem &item : page.items)
            if (item.kind == PreparedItem::Kind::Text && item.text == text)
                ++result;
    return result;
}

QString printedLines(const PreparedItem &item)
{
    QStringList lines;
    for (const PreparedLine &line : item.lines)
        lines << line.text;
    return lines.join(QLatin1Char('\n'));
}

} // namespace ReportInspect
