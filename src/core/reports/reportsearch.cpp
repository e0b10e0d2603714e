#include "reportsearch.h"

#include <algorithm>

namespace ReportSearch {

namespace {

bool matches(const PreparedItem &item, const QString &text)
{
    return item.kind == PreparedItem::Kind::Text && item.text.contains(text, Qt::CaseInsensitive);
}

} // namespace

Hit findNext(const PreparedReport &report, const QString &text, Hit after, int fromPage)
{
    const int pages = report.pageCount();
    if (text.isEmpty() || pages == 0)
        return {};
    // The position the search starts at, as a page and the first item to look at.
    int page = after.isValid() ? after.page : std::clamp(fromPage, 0, pages - 1);
    int item = after.isValid() ? after.item + 1 : 0;
    // Every page once, and the start page again up to where the search began.
    for (int step = 0; step <= pages; ++step) {
        const auto &items = report.pages[std::size_t(page)].items;
        for (int i = item; i < int(items.size()); ++i) {
            if (matches(items[std::size_t(i)], text))
                return {page, i};
        }
        page = (page + 1) % pages;
        item = 0;
    }
    return {};
}

} // namespace ReportSearch
