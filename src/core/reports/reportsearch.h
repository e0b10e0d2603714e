#pragma once

#include "preparedreport.h"

#include <QString>

// Text search in a prepared report, for the previewer: a match is a text item
// whose text holds the searched text, letter case ignored.
namespace ReportSearch {

struct Hit {
    int page = -1; // 0-based
    int item = -1; // index in the page's items

    bool isValid() const { return page >= 0; }
    bool operator==(const Hit &) const = default;
};

// The first match after `after`; without one (an invalid hit), the first
// match from the start of page `fromPage`. The search goes round the end of
// the report to its start once; an invalid hit when nothing matches.
Hit findNext(const PreparedReport &report, const QString &text, Hit after, int fromPage);

} // namespace ReportSearch
